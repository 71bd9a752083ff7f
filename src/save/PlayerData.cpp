#include "save/PlayerData.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Json.h"

namespace {
using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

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

// Reads members one by one; a member of the wrong type is reported and skipped.
class Reader {
 public:
  Reader(const json& obj, std::string prefix, std::vector<std::string>* problems)
      : obj_(obj), prefix_(std::move(prefix)), problems_(problems) {}

  void Int(const char* name, int& v) {
    const json* m = Find(name);
    if (!m) return;
    if (m->is_number_integer() && Fits(*m)) v = m->get<int>();
    else Problem(name);
  }
  void Bool(const char* name, bool& v) {
    const json* m = Find(name);
    if (!m) return;
    if (m->is_boolean()) v = m->get<bool>();
    else Problem(name);
  }
  void Float(const char* name, float& v) {
    const json* m = Find(name);
    if (!m) return;
    if (m->is_number()) v = m->get<float>();
    else Problem(name);
  }
  void String(const char* name, std::string& v) {
    const json* m = Find(name);
    if (!m) return;
    if (m->is_string()) v = m->get<std::string>();
    else Problem(name);
  }
  template <class E>
  void Enum(const char* name, E& v) {
    const json* m = Find(name);
    if (!m) return;
    std::optional<E> e;
    if (m->is_number_integer() && Fits(*m)) e = EnumFromInt<E>(m->get<int>());
    if (e) v = *e;
    else Problem(name);
  }
  void IntList(const char* name, std::vector<int>& v) {
    const json* m = Find(name);
    if (!m) return;
    if (!m->is_array()) return Problem(name);
    std::vector<int> out;
    for (const json& x : *m) {
      if (!x.is_number_integer() || !Fits(x)) return Problem(name);
      out.push_back(x.get<int>());
    }
    v = std::move(out);
  }
  template <class T, class F>
  void ObjectList(const char* name, std::vector<T>& v, F&& readOne) {
    const json* m = Find(name);
    if (!m) return;
    if (!m->is_array()) return Problem(name);
    std::vector<T> out;
    for (size_t i = 0; i < m->size(); ++i) {
      const json& x = (*m)[i];
      if (!x.is_object()) {
        Problem(name);
        continue;
      }
      T item{};
      Reader r(x, prefix_ + name + "[" + std::to_string(i) + "].", problems_);
      readOne(r, item);
      out.push_back(item);
    }
    v = std::move(out);
  }
  void Style(const char* name, std::optional<StyleData>& v) {
    const json* m = Find(name);
    if (!m || m->is_null()) return;
    if (!m->is_object()) return Problem(name);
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
    if (const json* c = r.Find("hairColor")) {
      if (c->is_object()) {
        Reader cr(*c, prefix_ + name + ".hairColor.", problems_);
        cr.Float("r", s.hairColor.r);
        cr.Float("g", s.hairColor.g);
        cr.Float("b", s.hairColor.b);
        cr.Float("a", s.hairColor.a);
      } else {
        r.Problem("hairColor");
      }
    }
    r.Enum("shoeType", s.shoeType);
    r.Enum("dressType", s.dressType);
    r.Enum("glassType", s.glassType);
    r.Enum("neckType", s.neckType);
    r.Enum("hatType", s.hatType);
    v = s;
  }

  const json* Find(const char* name) const {
    auto it = obj_.find(name);
    return it == obj_.end() ? nullptr : &*it;
  }
  void Problem(const char* name) {
    if (problems_) problems_->push_back(prefix_ + name);
  }

 private:
  static bool Fits(const json& m) {
    if (m.is_number_unsigned()) return m.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    int64_t x = m.get<int64_t>();
    return x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max();
  }
  const json& obj_;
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
  o["listWinTrack"] = ojson::array();
  for (const WinTrack& w : d.listWinTrack)
    o["listWinTrack"].push_back(ojson{{"theme", static_cast<int>(w.theme)}, {"count", w.count}});
  o["listEventCount"] = ojson::array();
  for (const EventCount& e : d.listEventCount) o["listEventCount"].push_back(ojson{{"id", e.id}, {"count", e.count}});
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
  o["curOutfit"] = d.curOutfit ? StyleToJson(*d.curOutfit) : ojson(nullptr);
  o["curEffect"] = d.curEffect ? StyleToJson(*d.curEffect) : ojson(nullptr);
  o["isDefaultPreset"] = d.isDefaultPreset;
  o["ratePopupTime"] = d.ratePopupTime;
  return o.dump();
}

bool PlayerDataFromJson(const std::string& text, PlayerData& out, std::vector<std::string>* problems,
                        std::string* error) {
  auto doc = engine::ParseJson(text, error);
  if (!doc) return false;
  if (!doc->is_object()) {
    if (error) *error = "the record is not a JSON object";
    return false;
  }
  PlayerData d;
  Reader r(*doc, "", problems);
  r.Int("coin", d.coin);
  r.IntList("listItemOwned", d.listItemOwned);
  r.IntList("listStyleOwned", d.listStyleOwned);
  r.IntList("listRemindNoti", d.listRemindNoti);
  r.IntList("listDailyReceived", d.listDailyReceived);
  r.ObjectList("listWinTrack", d.listWinTrack, [](Reader& x, WinTrack& w) {
    x.Enum("theme", w.theme);
    x.Int("count", w.count);
  });
  r.ObjectList("listEventCount", d.listEventCount, [](Reader& x, EventCount& e) {
    x.Int("id", e.id);
    x.Int("count", e.count);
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
  out = std::move(d);
  return true;
}
