/*
 * Finds and parses the packaged settings file for SingletonDataAsset::Instance(), which discards
 * the asset when this returns false.
 */
#include "services/SingletonDataAsset.h"

#include <filesystem>

#include "engine/Json.h"
#include "engine/Runtime.h"

namespace Vemko::Utilities {

bool LoadPackagedAsset(FieldRecord& asset, const std::string& name) {
  engine::Runtime* rt = ServiceRuntime::Get();
  // RUNWAY_CONTENT_DIR serves when no runtime is attached or its content path is empty.
  std::string root = rt && !rt->application.contentPath.empty() ? rt->application.contentPath : RUNWAY_CONTENT_DIR;
  std::filesystem::path path = std::filesystem::path(root) / "settings" / (name + ".json");
  std::string error;
  auto text = engine::ReadFile(path, &error);
  if (!text) {
    // An absent file is only a warning; one that does not parse is an error.
    engine::Log::Warning("SingletonDataAsset: no packaged " + name + " (" + error + ")");
    return false;
  }
  if (!JsonUtils::FromJson(asset, *text, &error)) {
    engine::Log::Error("SingletonDataAsset: packaged " + name + " does not parse: " + error);
    return false;
  }
  return true;
}

}  // namespace Vemko::Utilities
