/*
 * Turns a settings record into JSON text and back by way of its field list, and keeps that text in
 * files. For saving, the record shows its fields to a Writer that collects them. For loading, the
 * text is parsed first and a Reader then looks up each field in the parsed object, so a parse
 * failure leaves the record untouched. The two file functions wrap these steps with path, file
 * access and logging, and return false on failure.
 */
#include "services/JsonUtils.h"

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "services/ServiceRuntime.h"

namespace Vemko::Utilities {
namespace {

class Writer final : public FieldVisitor {
 public:
  // The ordered type keeps keys as they were added, which gives the file its declaration order;
  // plain json would sort them by name. Starting as an object makes a record without fields come
  // out as {} and not null.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  void Field(const char* n, int& v) override { out[n] = v; }
  void Field(const char* n, bool& v) override { out[n] = v; }
  void Field(const char* n, std::string& v) override { out[n] = v; }
};

class Reader final : public FieldVisitor {
 public:
  explicit Reader(const nlohmann::json& in) : in_(in) {}
  void Field(const char* n, int& v) override {
    auto it = Find(n);
    if (it == in_.end()) return;
    // An unsigned value needs its own upper test: 18446744073709551615 read as int64_t is -1 and
    // passes the lower bound, and only the uint64_t comparison refuses it. A number written as 3.0
    // is refused too, because it parses as floating point.
    bool fits = it->is_number_integer() && it->get<int64_t>() >= std::numeric_limits<int>::min() &&
                (it->is_number_unsigned() ? it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                                          : it->get<int64_t>() <= std::numeric_limits<int>::max());
    if (!fits) return Refuse(n, *it, "a 32-bit whole number");
    v = it->get<int>();
  }
  void Field(const char* n, bool& v) override {
    auto it = Find(n);
    if (it == in_.end()) return;
    if (!it->is_boolean()) return Refuse(n, *it, "true or false");
    v = it->get<bool>();
  }
  void Field(const char* n, std::string& v) override {
    auto it = Find(n);
    if (it == in_.end()) return;
    // size() counts bytes: 2048 two-byte letters still fit, 2049 do not.
    if (!it->is_string() || it->get_ref<const std::string&>().size() > kMaxSettingText)
      return Refuse(n, *it, "a text of at most 4096 characters");
    v = it->get<std::string>();
  }

  // found_ includes the refused keys. With five keys in the object, four of them fields and one of
  // those refused, this gives read 3, refused 1, unknown 1. It relies on the record visiting each
  // name once.
  JsonUtils::FieldCounts Counts() const {
    return {.read = found_ - refused_, .refused = refused_, .unknown = static_cast<int>(in_.size()) - found_};
  }

 private:
  // Counts as well as looks up, so each Field overload must call it exactly once.
  nlohmann::json::const_iterator Find(const char* name) {
    auto it = in_.find(name);
    if (it != in_.end()) ++found_;
    return it;
  }
  void Refuse(const char* name, const nlohmann::json& value, const char* wanted) {
    ++refused_;
    engine::Log::Warning(std::string("JsonUtils: field ") + name + " needs " + wanted + ", not " +
                         engine::JsonExcerpt(value) + "; it keeps its value");
  }
  // Only a reference: the parsed document must outlive the reader.
  const nlohmann::json& in_;
  int found_ = 0;
  int refused_ = 0;
};

std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Expects a relative name; path's operator/ lets an absolute one replace the folder.
std::string JsonUtils::PersistentPath(const std::string& fileName) {
  engine::Runtime* rt = ServiceRuntime::Get();
  if (!rt || rt->application.persistentDataPath.empty()) return {};
  return (std::filesystem::path(rt->application.persistentDataPath) / fileName).string();
}

std::string JsonUtils::ToJson(FieldRecord& obj) {
  Writer w;
  obj.VisitFields(w);
  return w.out.dump();
}

// A refused field does not make this false: an object whose values are all refused still returns
// true, and only `counts` tells. `error` is written on failure and `counts` on success, and either
// may be null.
bool JsonUtils::FromJson(FieldRecord& obj, const std::string& text, std::string* error, FieldCounts* counts) {
  auto doc = engine::ParseJson(text, error);
  if (!doc) return false;
  if (!doc->is_object()) {
    if (error) *error = "not a JSON object";
    return false;
  }
  Reader r(*doc);
  obj.VisitFields(r);
  if (counts) *counts = r.Counts();
  return true;
}

bool JsonUtils::LoadFromPersistentData(FieldRecord& obj, const std::string& fileName) {
  std::string path = PersistentPath(fileName);
  engine::Log::Info("LoadFromPersistentData: Load file \"" + path + "\"");
  // An empty path means there is no runtime or no data folder, and it ends like a missing file. So
  // does a directory of that name.
  if (path.empty() || !std::filesystem::is_regular_file(path)) {
    engine::Log::Info("LoadFromPersistentData: File not found ");
    return false;
  }
  std::string error;
  auto text = engine::ReadFile(path, &error);
  if (!text) {
    engine::Log::Error("LoadFromPersistentData: cannot read \"" + path + "\": " + error);
    return false;
  }
  // A summary only: the file is outside input and may be of any size.
  FieldCounts counts;
  if (FromJson(obj, *text, &error, &counts)) {
    engine::Log::Info("LoadFromPersistentData: " + std::to_string(text->size()) + " bytes; " +
                      Counted(counts.read, "field", "fields") + " read, " +
                      Counted(counts.refused, "field keeps its", "fields keep their") + " value, " +
                      Counted(counts.unknown, "unknown key", "unknown keys") + " ignored");
    return true;
  }
  // Never let a broken file stand in for good values: keep it for a person to look at.
  std::string why;
  // Once the file is moved, the next load finds nothing to parse until a save writes a new one. If
  // the move fails, `why` takes the place of the new name in the log.
  std::optional<std::filesystem::path> aside = engine::MoveAside(path, ".corrupt", &why);
  engine::Log::Error("LoadFromPersistentData: \"" + path + "\" of " + std::to_string(text->size()) +
                     " bytes does not parse (" + error + "); " +
                     (aside ? "kept as \"" + aside->string() + "\"" : why) + " and the packaged values stay");
  return false;
}

bool JsonUtils::SaveToPersistentData(FieldRecord& obj, const std::string& fileName) {
  std::string path = PersistentPath(fileName);
  engine::Log::Info("SaveToPersistentData: Save to file \"" + path + "\"");
  std::string text = ToJson(obj);
  engine::Log::Info("SaveToPersistentData: " + std::to_string(text.size()) + " bytes");
  // The load takes a missing folder quietly, but here it is an error, since the values then exist
  // only in memory.
  if (path.empty()) {
    engine::Log::Error("SaveToPersistentData: there is no data folder to save " + fileName + " in");
    return false;
  }
  std::string error;
  if (!engine::WriteFileAtomically(path, text, &error)) {
    engine::Log::Error("SaveToPersistentData: cannot write \"" + path + "\": " + error);
    return false;
  }
  return true;
}

}  // namespace Vemko::Utilities
