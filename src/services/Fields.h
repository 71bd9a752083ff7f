// Settings records list their public fields, in declaration order, to a visitor; that one list is how
// they are read from and written to JSON files and updated from remote values.
#pragma once

#include <string>

namespace Vemko::Utilities {

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Field(const char* name, int& value) = 0;
  virtual void Field(const char* name, bool& value) = 0;
  virtual void Field(const char* name, std::string& value) = 0;
};

class FieldRecord {
 public:
  virtual ~FieldRecord() = default;
  virtual void VisitFields(FieldVisitor& visitor) = 0;
};

// Longest text a settings field accepts from outside; longer values are refused.
constexpr size_t kMaxSettingText = 4096;

}  // namespace Vemko::Utilities
