// JSON files of settings records in the persistent data folder.
//
// Load: a missing file leaves the record as it is. Each key that names a field sets it; unknown keys
// are ignored; a value that does not fit its field (wrong type, outside the 32-bit range, text longer
// than kMaxSettingText) is logged and leaves that field as it was. A file that does not parse is kept
// aside as "<name>.corrupt-<unix time>", logged, and changes nothing. The log gets the file's size and
// how many keys were read, refused and ignored, never its text.
// Save: one JSON object with every field in declaration order, written crash-safely (temporary file,
// flush, rename).
#pragma once

#include <string>

#include "services/Fields.h"

namespace Vemko::Utilities {

struct JsonUtils {
  // Returns false when the file was missing or unusable.
  static bool LoadFromPersistentData(FieldRecord& obj, const std::string& fileName);
  static bool SaveToPersistentData(FieldRecord& obj, const std::string& fileName);
  // The same, on text: ToJson writes the object; FromJson applies it by the load rules.
  static std::string ToJson(FieldRecord& obj);
  // What a load did with the file's keys: set a field, refused a value that does not fit, or ignored.
  struct FieldCounts {
    int read = 0;
    int refused = 0;
    int unknown = 0;
  };
  static bool FromJson(FieldRecord& obj, const std::string& text, std::string* error = nullptr,
                       FieldCounts* counts = nullptr);
  // The persistent data folder joined with `fileName`; empty without a runtime.
  static std::string PersistentPath(const std::string& fileName);
};

}  // namespace Vemko::Utilities
