// Reads the members of one stored record (a catalogue record, a style, a theme) and reports each
// problem with the record's place in front ("listHat[12] (Band6): "price" is missing"). Shared by the
// parsers of catalogue/, which all refuse bad authored data with every problem named.
#pragma once

#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/EnumReflection.h"

class RecordReader {
 public:
  RecordReader(const nlohmann::json& object, std::string where, std::vector<std::string>& errors)
      : object_(object), where_(std::move(where)), errors_(errors) {}

  void Rename(std::string where) { where_ = std::move(where); }
  const std::string& where() const { return where_; }
  void Problem(const std::string& what);
  bool ok() const { return ok_; }

  // A reader of a nested object whose problems go to the same list, placed after this record's.
  RecordReader Child(const nlohmann::json& object, const std::string& place) const {
    return RecordReader(object, where_ + ": " + place, errors_);
  }

  // Reports every member that is not one of `known`.
  void OnlyMembers(std::initializer_list<std::string_view> known);
  bool Has(std::string_view name) const;
  // Null, with a problem reported, when the member is missing.
  const nlohmann::json* Member(std::string_view name);

  // Each reads a required member; false (with the problem reported) when missing or of another kind.
  bool Int(std::string_view name, int& out);
  bool Float(std::string_view name, float& out);
  bool Bool(std::string_view name, bool& out);
  bool String(std::string_view name, std::string& out);
  // A string the content loader accepts as a key.
  bool Key(std::string_view name, std::string& out);
  // A string naming a member of E; `enumName` is used in the message ("unknown HatType "Bow99"").
  template <ReflectedEnum E>
  bool Enum(std::string_view name, std::string_view enumName, E& out) {
    std::string text;
    if (!String(name, text)) return false;
    if (auto value = EnumFromString<E>(text)) {
      out = *value;
      return true;
    }
    Problem("unknown " + std::string(enumName) + " " + QuoteText(text));
    return false;
  }

  // For problems: the start of an outside value, never the whole of it.
  static std::string QuoteText(std::string_view text);
  static std::string QuoteJson(const nlohmann::json& value);
  // True for a JSON integer that fits 32 bits.
  static bool IsInt32(const nlohmann::json& value);

 private:
  const nlohmann::json& object_;
  std::string where_;
  std::vector<std::string>& errors_;
  bool ok_ = true;
};
