/*
 * Converts the save record to JSON text and back. Writing lays the fields out in a fixed order,
 * with enums as numbers and empty style slots as null. Reading parses the text and walks the
 * object with a Reader, which checks each member's kind and range, leaves the default where a
 * member is missing or unusable, and adds a line to a shared problem list for what it could not
 * use. Nested objects get a Reader of their own with a longer prefix, so a problem line names the
 * full place. Only text that is not a JSON object makes the load fail.
 */
#include "save/PlayerData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Json.h"

namespace {
using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

// The icon and effect template are written as null because they are not plain data;
// DataManager::RelinkStyles fetches them again by styleId after a load. The ordered JSON type
// keeps the members in the order they are assigned here.
ojson StyleToJson(const StyleData& s) {
  ojson o = ojson::object();
  o["type"] = static_cast<int>(s.type);
  o["styleId"] = s.styleId;
  o["currency"] = static_cast<int>(s.currency);
  o["icon"] = nullptr;
  o["name"] = s.name;
  o["starRequired"] = s.starRequired;
  o["titTxt"] = s.titTxt;
  o["effectPrefab"] = nullptr;
  o["skinColorCode"] = s.skinColorCode;
  o["emoType"] = static_cast<int>(s.emoType);
  o["shirtType"] = static_cast<int>(s.shirtType);
  o["skirtType"] = static_cast<int>(s.skirtType);
  o["hairType"] = static_cast<int>(s.hairType);
  o["isUseDefaultHair"] = s.isUseDefaultHair;
  o["hairColor"] = {{"r", s.hairColor.r}, {"g", s.hairColor.g}, {"b", s.hairColor.b}, {"a", s.hairColor.a}};
  o["shoeType"] = static_cast<int>(s.shoeType);
  o["dressType"] = static_cast<int>(s.dressType);
  o["glassType"] = static_cast<int>(s.glassType);
  o["neckType"] = static_cast<int>(s.neckType);
  o["hatType"] = static_cast<int>(s.hatType);
  return o;
}

// What was found instead of a usable value, for a problem line: numbers as written, anything else by
// its kind, so no untrusted text (or a deep value) goes into the log.
std::string Found(const json& m) {
  switch (m.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return m.dump();
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return m.get<bool>() ? "true" : "false";
    case json::value_t::null: return "null";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a value of another kind";
  }
}

// A whole number, also when written with a zero fraction ("3.0"); beyond 64 bits it saturates, so
// the range checks below still see which side it is on.
std::optional<int64_t> WholeNumber(const json& m) {
  // The unsigned test has to come first, since is_number_integer is also true for unsigned values.
  // Read as int64_t, 18446744073709551615 would turn negative; here it becomes the largest
  // int64_t.
  if (m.is_number_unsigned()) {
    uint64_t u = m.get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(u);
  }
  if (m.is_number_integer()) return m.get<int64_t>();
  if (!m.is_number_float()) return std::nullopt;
  double d = m.get<double>();
  // Refuses fractions such as 3.5, while 3.0 goes on and becomes 3.
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  // The cast below is undefined outside the int64_t range, so both ends are tested first. 2^63 is
  // itself one too large, hence >=, while -2^63 is a valid int64_t and passes. For example, 1e30
  // becomes the largest int64_t.
  if (d >= 0x1p63) return std::numeric_limits<int64_t>::max();
  if (d < -0x1p63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// Refuses a number that does not fit instead of clamping it: 3000000000 gives nothing, and so does
// a value that WholeNumber saturated.
std::optional<int> Int32(const json& m) {
  std::optional<int64_t> x = WholeNumber(m);
  if (!x || *x < std::numeric_limits<int>::min() || *x > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*x);
}

// Reads members one by one. A member that cannot be used keeps its default; a list keeps every
// element that can be used. Each such member or element is named in `problems`.
class Reader {
 public:
  // The Reader keeps only a reference to `obj`, so the parsed document must outlive it. `problems`
  // may be null, in which case the same defaults apply but nothing is recorded.
  Reader(const json& obj, std::string prefix, std::vector<std::string>* problems)
      : obj_(obj), prefix_(std::move(prefix)), problems_(problems) {}

  // False when the member is there but cannot be used.
  bool Int(const char* name, int& v, const char* ifNot = "the default is kept") {
    const json* m = Find(name);
    // A missing member counts as success and is not reported, so a record without this field loads
    // cleanly with the default.
    if (!m) return true;
    if (std::optional<int> x = Int32(*m)) {
      v = *x;
      return true;
    }
    return Problem(name, Found(*m) + " is not a 32-bit whole number; " + ifNot);
  }
  // A balance: whole numbers outside [0, the largest 32-bit value] are brought to the nearer end.
  void Gold(const char* name, int& v) {
    const json* m = Find(name);
    if (!m) return;
    std::optional<int64_t> x = WholeNumber(*m);
    // Text or a fraction gives no balance to clamp, so the default stays. The cast to void drops
    // Problem's result, as this method returns nothing.
    if (!x) return (void)Problem(name, Found(*m) + " is not a whole number; the default is kept");
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    v = static_cast<int>(std::clamp<int64_t>(*x, 0, kMax));
    // A difference means the clamp changed the number, which is worth a problem line: -5 is stored
    // as 0 and 3000000000 as 2147483647, while 250 passes without one.
    if (*x != v)
      Problem(name,
              Found(*m) + " is outside 0 to " + std::to_string(kMax) + "; " + std::to_string(v) + " is kept");
  }
  void Bool(const char* name, bool& v) {
    const json* m = Find(name);
    if (!m) return;
    if (m->is_boolean())
      v = m->get<bool>();
    else
      Problem(name, Found(*m) + " is not true or false; the default is kept");
  }
  // A colour component: a number that is finite as a float (a larger one would save as null).
  void ColorComponent(const char* name, float& v) {
    const json* m = Find(name);
    if (!m) return;
    // Range-checked as a double: converting one beyond the float range is undefined.
    const double d = m->is_number() ? m->get<double>() : NAN;
    // NAN stands for a value that is not a number, so this one test refuses both wrong kinds and
    // numbers too large for a float, such as 1e39.
    if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max())
      v = static_cast<float>(d);
    else
      Problem(name, Found(*m) + " is not a finite number; the default is kept");
  }
  void String(const char* name, std::string& v) {
    const json* m = Find(name);
    if (!m) return;
    if (m->is_string())
      v = m->get<std::string>();
    else
      Problem(name, Found(*m) + " is not a string; the default is kept");
  }
  // False when the member is there but names no value of E.
  template <class E>
  bool Enum(const char* name, E& v, const char* ifNot = "the default is kept") {
    const json* m = Find(name);
    if (!m) return true;
    // Stays empty both when the value is no 32-bit whole number and when EnumFromInt knows no such
    // enumerator, so both cases share one problem line and `v` is left alone.
    std::optional<E> e;
    if (std::optional<int> x = Int32(*m)) e = EnumFromInt<E>(*x);
    if (!e) return Problem(name, Found(*m) + " is not a known value; " + ifNot);
    v = *e;
    return true;
  }
  void IntList(const char* name, std::vector<int>& v) {
    const json* m = List(name);
    if (!m) return;
    // The list is built aside and replaces `v` at the end, so stored elements are not appended to
    // default ones. For example, [4, "x", 7] gives {4, 7} and a problem for element 1, and an
    // empty array gives an empty list.
    std::vector<int> out;
    out.reserve(m->size());
    for (size_t i = 0; i < m->size(); ++i) {
      if (std::optional<int> x = Int32((*m)[i]))
        out.push_back(*x);
      else
        Problem(Element(name, i), Found((*m)[i]) + " is not a 32-bit whole number; the element is skipped");
    }
    v = std::move(out);
  }
  // `readOne` returns false for an element that cannot stand for anything (it is then skipped).
  template <class T, class F>
  void ObjectList(const char* name, std::vector<T>& v, F&& readOne) {
    // A missing member or one that is not an array leaves the default list in place; List has
    // already reported the second case.
    const json* m = List(name);
    if (!m) return;
    std::vector<T> out;
    for (size_t i = 0; i < m->size(); ++i) {
      const json& x = (*m)[i];
      const std::string place = Element(name, i);
      if (!x.is_object()) {
        Problem(place, Found(x) + " is not an object; the element is skipped");
        continue;
      }
      T item{};
      // Extends the prefix with the element's place, so a bad count in the third entry of
      // listWinTrack is reported as "listWinTrack[2].count". The index is the position in the
      // stored array, even when earlier elements were skipped.
      Reader r(x, prefix_ + place + ".", problems_);
      // A refused element gets no problem line here, because `readOne` is expected to have
      // recorded the reason through its Reader.
      if (readOne(r, item)) out.push_back(item);
    }
    v = std::move(out);
  }
  void Style(const char* name, std::optional<StyleData>& v) {
    const json* m = Find(name);
    // Null is how PlayerDataToJson writes an empty slot, so it is accepted without a problem line.
    if (!m || m->is_null()) return;
    if (!m->is_object()) return (void)Problem(name, Found(*m) + " is not an object; the default is kept");
    // Starts from the defaults and is filled member by member, so one bad member costs only itself
    // and the rest of the style survives. The icon and effectPrefab members are not read, since
    // they are stored as null.
    StyleData s;
    Reader r(*m, prefix_ + name + ".", problems_);
    r.Enum("type", s.type);
    r.Int("styleId", s.styleId);
    r.Enum("currency", s.currency);
    r.String("name", s.name);
    r.Int("starRequired", s.starRequired);
    r.String("titTxt", s.titTxt);
    r.Int("skinColorCode", s.skinColorCode);
    r.Enum("emoType", s.emoType);
    r.Enum("shirtType", s.shirtType);
    r.Enum("skirtType", s.skirtType);
    r.Enum("hairType", s.hairType);
    r.Bool("isUseDefaultHair", s.isUseDefaultHair);
    // Goes through Find directly because the colour is a nested object. Each component is checked
    // alone, so a bad "g" keeps its default while the other three are still taken.
    if (const json* c = r.Find("hairColor")) {
      if (c->is_object()) {
        Reader cr(*c, prefix_ + name + ".hairColor.", problems_);
        cr.ColorComponent("r", s.hairColor.r);
        cr.ColorComponent("g", s.hairColor.g);
        cr.ColorComponent("b", s.hairColor.b);
        cr.ColorComponent("a", s.hairColor.a);
      } else {
        r.Problem("hairColor", Found(*c) + " is not an object; the default is kept");
      }
    }
    r.Enum("shoeType", s.shoeType);
    r.Enum("dressType", s.dressType);
    r.Enum("glassType", s.glassType);
    r.Enum("neckType", s.neckType);
    r.Enum("hatType", s.hatType);
    v = s;
  }

  // Null means the member is absent; a member stored as JSON null still gives a pointer. The
  // pointer leads into the parsed document and is valid only as long as that is.
  const json* Find(const char* name) const {
    auto it = obj_.find(name);
    return it == obj_.end() ? nullptr : &*it;
  }
  // Returns false even when there is no list to write to, so a reading method can report and fail
  // in one return statement.
  bool Problem(const std::string& place, const std::string& what) {
    if (problems_) problems_->push_back(prefix_ + place + ": " + what);
    return false;
  }

 private:
  // Gives null both for a missing member, which is fine, and for one of the wrong kind, which is
  // reported. Callers can therefore treat null simply as "keep the default".
  const json* List(const char* name) {
    const json* m = Find(name);
    if (m && !m->is_array()) {
      Problem(name, Found(*m) + " is not an array; the default is kept");
      return nullptr;
    }
    return m;
  }
  static std::string Element(const char* name, size_t i) {
    return std::string(name) + "[" + std::to_string(i) + "]";
  }

  const json& obj_;
  // Path of the object being read, ending in a dot, or empty for the record itself. Problem puts
  // it before the member's name.
  std::string prefix_;
  std::vector<std::string>* problems_;
};

}  // namespace

std::string PlayerDataToJson(const PlayerData& d) {
  ojson o = ojson::object();
  o["coin"] = d.coin;
  o["listItemOwned"] = d.listItemOwned;
  o["listStyleOwned"] = d.listStyleOwned;
  o["listRemindNoti"] = d.listRemindNoti;
  o["listDailyReceived"] = d.listDailyReceived;
  // Set before the loop so that an empty list is saved as []; otherwise the key would be left out.
  o["listWinTrack"] = ojson::array();
  for (const WinTrack& w : d.listWinTrack)
    o["listWinTrack"].push_back(ojson{{"theme", static_cast<int>(w.theme)}, {"count", w.count}});
  o["listEventCount"] = ojson::array();
  for (const EventCount& e : d.listEventCount)
    o["listEventCount"].push_back(ojson{{"id", e.id}, {"count", e.count}});
  o["isFirstPlay"] = d.isFirstPlay;
  o["playTime"] = d.playTime;
  o["dailyRwCount"] = d.dailyRwCount;
  o["onlineRwCount"] = d.onlineRwCount;
  o["firstTimeLogin"] = d.firstTimeLogin;
  o["onlineRwTrack"] = d.onlineRwTrack;
  o["onlineQuitTrack"] = d.onlineQuitTrack;
  o["starEarn"] = d.starEarn;
  o["loginDay"] = d.loginDay;
  o["playerTitle"] = d.playerTitle;
  o["isDoneWearTuto"] = d.isDoneWearTuto;
  o["isDoneStyleTuto"] = d.isDoneStyleTuto;
  // An empty slot is saved as null, which Reader::Style reads back as an empty slot.
  o["curOutfit"] = d.curOutfit ? StyleToJson(*d.curOutfit) : ojson(nullptr);
  o["curEffect"] = d.curEffect ? StyleToJson(*d.curEffect) : ojson(nullptr);
  o["isDefaultPreset"] = d.isDefaultPreset;
  o["ratePopupTime"] = d.ratePopupTime;
  return o.dump();
}

bool PlayerDataFromJson(const std::string& text, PlayerData& out, std::vector<std::string>* problems,
                        std::string* error) {
  auto doc = engine::ParseJson(text, error);
  // From here on, false means that nothing could be loaded, and `out` is unchanged. Bad members
  // further down do not make the result false, so a caller that needs to know whether the record
  // was whole has to look at `problems`.
  if (!doc) return false;
  if (!doc->is_object()) {
    if (error) *error = "the record is not a JSON object";
    return false;
  }
  // Holds the defaults that missing or unusable members fall back to, and keeps a half-read record
  // out of `out`.
  PlayerData d;
  Reader r(*doc, "", problems);
  r.Gold("coin", d.coin);
  r.IntList("listItemOwned", d.listItemOwned);
  r.IntList("listStyleOwned", d.listStyleOwned);
  r.IntList("listRemindNoti", d.listRemindNoti);
  r.IntList("listDailyReceived", d.listDailyReceived);
  // An entry stands for its theme or style: without a usable one it is skipped, never counted for
  // another; a bad count alone keeps the entry at 0.
  r.ObjectList("listWinTrack", d.listWinTrack, [](Reader& x, WinTrack& w) {
    // Presence is tested separately because Enum returns true for a missing member. Without this
    // line, an entry with no theme would be counted under the default one.
    if (!x.Find("theme")) return x.Problem("theme", "missing; the entry is skipped");
    if (!x.Enum("theme", w.theme, "the entry is skipped")) return false;
    // The result is ignored on purpose: the theme is known, so the entry stays, and Int has
    // already reported the bad count.
    x.Int("count", w.count);
    return true;
  });
  r.ObjectList("listEventCount", d.listEventCount, [](Reader& x, EventCount& e) {
    // As with the theme above, Int accepts a missing member, so the id needs its own test before
    // it is read.
    if (!x.Find("id")) return x.Problem("id", "missing; the entry is skipped");
    if (!x.Int("id", e.id, "the entry is skipped")) return false;
    x.Int("count", e.count);
    return true;
  });
  r.Bool("isFirstPlay", d.isFirstPlay);
  r.Int("playTime", d.playTime);
  r.Int("dailyRwCount", d.dailyRwCount);
  r.Int("onlineRwCount", d.onlineRwCount);
  r.Int("firstTimeLogin", d.firstTimeLogin);
  r.Int("onlineRwTrack", d.onlineRwTrack);
  r.Int("onlineQuitTrack", d.onlineQuitTrack);
  r.Int("starEarn", d.starEarn);
  r.Int("loginDay", d.loginDay);
  r.String("playerTitle", d.playerTitle);
  r.Bool("isDoneWearTuto", d.isDoneWearTuto);
  r.Bool("isDoneStyleTuto", d.isDoneStyleTuto);
  r.Style("curOutfit", d.curOutfit);
  r.Style("curEffect", d.curEffect);
  r.Bool("isDefaultPreset", d.isDefaultPreset);
  r.Int("ratePopupTime", d.ratePopupTime);
  // The first write to `out`, made once all members have been read.
  out = std::move(d);
  return true;
}
