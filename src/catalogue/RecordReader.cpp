/*
 * Reads typed members out of one JSON object and turns each unfit value into a line in an error
 * list the caller owns. The typed reads fetch through Member, which reports absence, then check
 * the kind before they convert, so a conversion never meets a value of the wrong type. A failed
 * read returns false and lowers the reader's ok flag instead of throwing, so a parser can carry on
 * and gather further problems in one pass.
 */
#include "catalogue/RecordReader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Content.h"
#include "engine/Json.h"

using json = nlohmann::json;

std::string RecordReader::QuoteJson(const json& value) { return engine::JsonExcerpt(value); }

std::string RecordReader::QuoteText(std::string_view text) { return engine::TextExcerpt(text); }

bool RecordReader::IsInt32(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::numeric_limits<int>::max();
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  }
  return false;
}

// The flag belongs to this reader alone: a problem in a Child lands in the shared list but leaves
// the parent's ok() as it was.
void RecordReader::Problem(const std::string& what) {
  errors_.push_back(where_ + ": " + what);
  ok_ = false;
}

void RecordReader::OnlyMembers(std::initializer_list<std::string_view> known) {
  if (!object_.is_object()) return;
  for (const auto& [name, value] : object_.items()) {
    bool found = false;
    for (std::string_view k : known) found = found || k == name;
    if (!found) Problem("unknown member " + QuoteText(name));
  }
}

bool RecordReader::Has(std::string_view name) const { return object_.is_object() && object_.contains(name); }

const json* RecordReader::Member(std::string_view name) {
  // A value that is not an object gives null without adding a problem.
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(name);
  if (it == object_.end()) {
    Problem(QuoteText(name) + " is missing");
    return nullptr;
  }
  return &*it;
}

bool RecordReader::Int(std::string_view name, int& out) {
  const json* m = Member(name);
  if (!m) return false;
  if (!IsInt32(*m)) {
    Problem(QuoteText(name) + " must be a whole number, not " + QuoteJson(*m));
    return false;
  }
  out = m->get<int>();
  return true;
}

bool RecordReader::Float(std::string_view name, float& out) {
  const json* m = Member(name);
  if (!m) return false;
  // A double past the float range would become infinity, which JSON cannot hold when it is saved.
  if (!m->is_number() || std::fabs(m->get<double>()) > std::numeric_limits<float>::max()) {
    Problem(QuoteText(name) + " must be a number within the float range, not " + QuoteJson(*m));
    return false;
  }
  out = m->get<float>();
  return true;
}

bool RecordReader::Bool(std::string_view name, bool& out) {
  const json* m = Member(name);
  if (!m) return false;
  if (!m->is_boolean()) {
    Problem(QuoteText(name) + " must be true or false, not " + QuoteJson(*m));
    return false;
  }
  out = m->get<bool>();
  return true;
}

bool RecordReader::String(std::string_view name, std::string& out) {
  const json* m = Member(name);
  if (!m) return false;
  if (!m->is_string()) {
    Problem(QuoteText(name) + " must be a string, not " + QuoteJson(*m));
    return false;
  }
  out = m->get<std::string>();
  return true;
}

bool RecordReader::Key(std::string_view name, std::string& out) {
  // String has filled `out` before the key check runs, so after a false return `out` may hold the
  // refused text; go by the return value.
  if (!String(name, out)) return false;
  std::string problem = engine::ContentLoader::KeyProblem(out);
  if (problem.empty()) return true;
  Problem(QuoteText(name) + " " + QuoteText(out) + " is not a content key: " + problem);
  return false;
}
