/*
 * Shows the fields of both settings records to a visitor, which may read or replace them, and
 * loads the saved game settings when their asset is enabled.
 */
#include "services/GameSettings.h"

namespace Vemko {

void GameSettings::VisitFields(Utilities::FieldVisitor& v) {
// The key is the field's own identifier, so renaming a field also renames its key in saved files.
#define VEMKO_VISIT_FIELD(type, name, value) v.Field(#name, name);
  VEMKO_GAME_SETTINGS_FIELDS(VEMKO_VISIT_FIELD)
#undef VEMKO_VISIT_FIELD
}

void GameSettings::OnEnable() {
  engine::Log::Info("GameSettings:OnEnable");
  LoadFromPersistentData();
}

void BuildSettings::VisitFields(Utilities::FieldVisitor& v) {
  // The visitor takes an int reference, so the enumeration travels through a copy that is
  // converted back afterwards.
  int env = static_cast<int>(runtimeEnvironment);
  v.Field("runtimeEnvironment", env);
  // A stored number outside the enumeration falls back to development, the safe side for testing.
  runtimeEnvironment = env == 1 ? RuntimeEnvironment::Production : RuntimeEnvironment::Development;
  v.Field("androidBundleVersionCode", androidBundleVersionCode);
  v.Field("iosBuildNumber", iosBuildNumber);
}

const char* ToString(BuildSettings::RuntimeEnvironment e) {
  return e == BuildSettings::RuntimeEnvironment::Production ? "Production" : "Development";
}

}  // namespace Vemko
