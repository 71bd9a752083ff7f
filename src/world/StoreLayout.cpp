/*
 * Turns the JSON text of a store layout into a tree of nodes and then checks that the tree holds a
 * complete store. Parsing collects the prefabs first and then builds each object: the prefab it
 * uses is applied, the object's own members go on top, and the settings are checked against its
 * role. Problems are gathered as messages in one shared list, and a parse that added messages
 * returns no layout. The separate completeness check flattens the tree into world poses, counts
 * the required roles and tests the parts and standing places of shelves and salons. Neither
 * parsing nor loading runs that check itself.
 */
#include "world/StoreLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Json.h"

namespace {

using json = nlohmann::json;

// Which settings each role takes, and the values a setting may have (empty: any non-empty text).
struct RoleSpec {
  const char* role;
  // A setting listed here is required as well as permitted: CheckSettings reports a node of the
  // role that leaves it out.
  std::vector<std::pair<const char*, std::vector<std::string>>> settings;
};

// Takes the names from ShelfLineSpecs, so a line added there is at once accepted as a setting of
// shelves and signs.
std::vector<std::string> LineNames() {
  std::vector<std::string> names;
  for (const ShelfLineSpec& l : ShelfLineSpecs()) names.push_back(l.name);
  return names;
}

// The table is a static inside the function, so it is built on the first call, together with the
// lists it draws on, and does not depend on the order in which globals are set up.
const std::vector<RoleSpec>& Roles() {
  static const std::vector<RoleSpec> roles = {
      {"zone", {{"zone", {"shop", "stage", "ceremony"}}}},
      {"shelf", {{"line", LineNames()}}},
      {"sign", {{"line", LineNames()}}},
      {"wall", {}},
      {"occluder", {}},
      {"door", {}},
      {"gate", {{"index", {"1", "2"}}}},
      {"point", {{"name", RequiredPointNames()}}},
      {"station", {{"name", RequiredStationNames()}}},
      {"hairSalon", {}},
      {"skinSalon", {}},
      {"podium", {{"rank", {"1", "2", "3", "4", "5", "6"}}}},
      {"curtain", {{"side", {"left", "right"}}}},
      // Parts of a shelf or salon station, found under it. Its trigger is on the station itself.
      {"itemHold", {}},
      {"steppingStone", {}},
      {"ring", {}},
      {"backupCircle", {}},
      {"activeCircle", {}},
      {"priceText", {}},
      {"adIcon", {}},
      {"goldIcon", {}},
      {"cubeDeco", {}},
      {"glass", {}},
  };
  return roles;
}

// Compares by text, since `role` is a std::string. The pointer refers into the static table and
// stays valid; null means the role is unknown.
const RoleSpec* FindRole(const std::string& role) {
  for (const RoleSpec& r : Roles())
    if (role == r.role) return &r;
  return nullptr;
}

const std::set<std::string> kShapes = {"box", "cylinder", "sphere", "cone", "disc", "ring", "quad"};
const std::set<std::string> kShaders = {"Standard", "Unlit", "Ring", "Sprite"};
const std::set<std::string> kSprites = {"circle", "circlePink", "ad", "gold"};
// Must agree with the branches in Parser::Apply. A name missing here is reported as unknown even
// if a branch exists, and a name without a branch is accepted and silently ignored.
const std::set<std::string> kNodeMembers = {"name",  "use",    "tag",    "layer",    "active", "position",
                                            "rotation", "scale", "shape", "shader", "color",  "sprite",
                                            "text",  "collider", "nav",  "role",     "settings", "children", "outline"};

// State of one parse. `errors` belongs to the caller, and `prefabs` holds bare pointers into the
// parsed document, so both must outlive the parser. `nodes` counts the nodes built over the whole
// layout, not per branch.
struct Parser {
  std::vector<std::string>& errors;
  std::map<std::string, const json*> prefabs;
  int nodes = 0;
  bool tooMany = false;

  // Drops further messages once the list holds 50, counting those already in it when the parse
  // began.
  void Error(const std::string& where, const std::string& what) {
    if (errors.size() < 50) errors.push_back(where + ": " + what);
  }

  // The type test must come first, because reading a text as a number throws. The range test is
  // made on the double, before narrowing: 1e39 is a finite double but exceeds the largest float,
  // about 3.4e38, so it is refused.
  bool FloatFits(const json& x) {
    return x.is_number() && std::isfinite(x.get<double>()) &&
           std::fabs(x.get<double>()) <= std::numeric_limits<float>::max();
  }

  template <int N>
  bool Floats(const json& v, const std::string& where, std::array<float, N>& out) {
    // The whole list is tested before anything is written, so on failure `out` keeps the value it
    // had, such as one set by a prefab.
    if (!v.is_array() || v.size() != N || !std::all_of(v.begin(), v.end(), [&](const json& x) { return FloatFits(x); })) {
      Error(where, "must be a list of " + std::to_string(N) + " numbers within the float range, not " +
                       engine::JsonExcerpt(v));
      return false;
    }
    for (int i = 0; i < N; ++i) out[i] = v[i].get<float>();
    return true;
  }

  void Vec(const json& v, const std::string& where, engine::Vector3& out) {
    std::array<float, 3> a{};
    if (Floats<3>(v, where, a)) out = {a[0], a[1], a[2]};
  }

  void Col(const json& v, const std::string& where, engine::Color& out) {
    std::array<float, 4> a{};
    // A list of three gets 1 as its fourth value, so [1, 0.5, 0] becomes (1, 0.5, 0, 1). A list of
    // another length falls through to the test for four, whose message then asks for 4 numbers.
    if (v.is_array() && v.size() == 3) {
      std::array<float, 3> b{};
      if (Floats<3>(v, where, b)) out = {b[0], b[1], b[2], 1};
      return;
    }
    if (Floats<4>(v, where, a)) out = {a[0], a[1], a[2], a[3]};
  }

  // Refuses empty text, so an object can replace a prefab's name or tag but cannot clear it. On
  // failure `out` is untouched.
  bool Text(const json& v, const std::string& where, std::string& out) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
      Error(where, "must be a non-empty text, not " + engine::JsonExcerpt(v));
      return false;
    }
    out = v.get<std::string>();
    return true;
  }

  // Reads into a local first, so an unknown value is reported without overwriting what the node
  // already had.
  void OneOf(const json& v, const std::string& where, const std::set<std::string>& allowed, std::string& out) {
    std::string s;
    if (!Text(v, where, s)) return;
    if (!allowed.count(s)) {
      Error(where, "unknown value " + engine::TextExcerpt(s));
      return;
    }
    out = s;
  }

  // Applies the members of `obj` on top of `node`. Children are appended.
  void Apply(const json& obj, const std::string& where, int depth, LayoutNode& node) {
    // For an object with a prefab this runs twice on the same node, so a member written in the
    // second pass replaces the prefab's, while members the object leaves out keep the prefab's
    // values.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const std::string& key = it.key();
      const json& v = it.value();
      const std::string at = where + "." + key;
      if (!kNodeMembers.count(key)) {
        Error(where, "unknown member " + engine::TextExcerpt(key));
      } else if (key == "name") {
        Text(v, at, node.name);
      } else if (key == "use") {
        // handled by Node()
      } else if (key == "tag") {
        Text(v, at, node.tag);
      } else if (key == "layer") {
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
          Error(at, "must be a whole number from 0 to 31, not " + engine::JsonExcerpt(v));
        else
          node.layer = v.get<int>();
      } else if (key == "active") {
        if (!v.is_boolean()) Error(at, "must be true or false, not " + engine::JsonExcerpt(v));
        else node.active = v.get<bool>();
      } else if (key == "outline") {
        if (!v.is_boolean()) Error(at, "must be true or false, not " + engine::JsonExcerpt(v));
        else node.outline = v.get<bool>();
      } else if (key == "position") {
        Vec(v, at, node.position);
      } else if (key == "rotation") {
        Vec(v, at, node.rotation);
      } else if (key == "scale") {
        Vec(v, at, node.scale);
      } else if (key == "shape") {
        OneOf(v, at, kShapes, node.shape);
      } else if (key == "shader") {
        OneOf(v, at, kShaders, node.shader);
      } else if (key == "color") {
        Col(v, at, node.color);
      } else if (key == "sprite") {
        OneOf(v, at, kSprites, node.sprite);
      } else if (key == "text") {
        ParseText(v, at, node);
      } else if (key == "collider") {
        ParseCollider(v, at, node);
      } else if (key == "nav") {
        OneOf(v, at, {"walkable", "obstacle"}, node.nav);
      } else if (key == "role") {
        std::string role;
        // The role is stored only when it is in the table, so CheckSettings can look up a
        // non-empty role again and find it.
        if (Text(v, at, role)) {
          if (!FindRole(role)) Error(at, "unknown role " + engine::TextExcerpt(role));
          else node.role = role;
        }
      } else if (key == "settings") {
        if (!v.is_object()) {
          Error(at, "must be an object, not " + engine::JsonExcerpt(v));
          continue;
        }
        for (auto s = v.begin(); s != v.end(); ++s) {
          std::string value;
          // Whole numbers are kept as their digits, so a rank written as 3 or as "3" both become
          // the text "3" and match the table. Other types must be non-empty text.
          if (s.value().is_number_integer()) value = std::to_string(s.value().get<long long>());
          else if (!Text(s.value(), at + "." + s.key(), value)) continue;
          // Settings merge key by key: an object that gives only one setting keeps the others its
          // prefab gave.
          node.settings[s.key()] = value;
        }
      } else if (key == "children") {
        if (!v.is_array()) {
          Error(at, "must be a list, not " + engine::JsonExcerpt(v));
          continue;
        }
        // A child that fails to build is left out, but its message is already recorded. The loop
        // ends as soon as the node limit is hit, at every level of the recursion.
        for (std::size_t i = 0; i < v.size() && !tooMany; ++i)
          if (auto child = Node(v[i], at + "[" + std::to_string(i) + "]", depth + 1)) node.children.push_back(std::move(*child));
      }
    }
  }

  void ParseText(const json& v, const std::string& at, LayoutNode& node) {
    if (!v.is_object()) {
      Error(at, "must be an object, not " + engine::JsonExcerpt(v));
      return;
    }
    // Starts from the defaults and not from the node's present text, so this replaces a prefab's
    // text as a whole. With a prefab giving value "Sale" and size 2, an object giving only the
    // value "New" ends with the default size.
    LayoutText t;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string w = at + "." + it.key();
      if (it.key() == "value") {
        // Unlike names and tags, the shown text may be empty, so Text() is not used here.
        if (!it.value().is_string()) Error(w, "must be a text, not " + engine::JsonExcerpt(it.value()));
        else t.value = it.value().get<std::string>();
      } else if (it.key() == "size") {
        if (!FloatFits(it.value()) || it.value().get<double>() <= 0)
          Error(w, "must be a positive number, not " + engine::JsonExcerpt(it.value()));
        else t.size = it.value().get<float>();
      } else if (it.key() == "color") {
        Col(it.value(), w, t.color);
      } else {
        Error(at, "unknown member " + engine::TextExcerpt(it.key()));
      }
    }
    node.text = t;
  }

  void ParseCollider(const json& v, const std::string& at, LayoutNode& node) {
    if (!v.is_object()) {
      Error(at, "must be an object, not " + engine::JsonExcerpt(v));
      return;
    }
    // As with text, a collider given by the object replaces the prefab's entirely; sizes or the
    // trigger flag are not carried over.
    LayoutCollider c;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string w = at + "." + it.key();
      if (it.key() == "size") Vec(it.value(), w, c.size);
      else if (it.key() == "center") Vec(it.value(), w, c.center);
      else if (it.key() == "trigger") {
        if (!it.value().is_boolean()) Error(w, "must be true or false, not " + engine::JsonExcerpt(it.value()));
        else c.trigger = it.value().get<bool>();
      } else {
        Error(at, "unknown member " + engine::TextExcerpt(it.key()));
      }
    }
    node.collider = c;
  }

  // Works in two directions: first each given setting must be known to the role and have a
  // permitted value, then each setting of the role must have been given. A node without a role may
  // have no settings.
  void CheckSettings(const LayoutNode& node, const std::string& where) {
    const RoleSpec* spec = node.role.empty() ? nullptr : FindRole(node.role);
    for (const auto& [key, value] : node.settings) {
      if (!spec) {
        Error(where + ".settings", "settings need a role, and " + engine::TextExcerpt(key) + " has none");
        continue;
      }
      auto it = std::find_if(spec->settings.begin(), spec->settings.end(),
                             [&](const auto& s) { return key == s.first; });
      if (it == spec->settings.end()) {
        Error(where + ".settings", "the role " + engine::TextExcerpt(node.role) + " takes no setting " +
                                       engine::TextExcerpt(key));
        continue;
      }
      if (!it->second.empty() && std::find(it->second.begin(), it->second.end(), value) == it->second.end())
        Error(where + ".settings." + key, "unknown value " + engine::TextExcerpt(value));
    }
    if (spec)
      for (const auto& [key, values] : spec->settings)
        if (!node.settings.count(key))
          Error(where, "the role " + engine::TextExcerpt(node.role) + " needs the setting " + engine::TextExcerpt(key));
  }

  // Builds one node and, through Apply, its children; the two call each other. Depth starts at 1
  // for entries of the objects list. The depth limit also ends the recursion when a child inside a
  // prefab uses that same prefab.
  std::optional<LayoutNode> Node(const json& v, const std::string& where, int depth) {
    if (depth > kMaxLayoutDepth) {
      Error(where, "nested deeper than " + std::to_string(kMaxLayoutDepth) + " levels");
      return std::nullopt;
    }
    // Counts expanded nodes: 100 objects using a prefab with 5 childless children count as 600.
    // The flag lets the limit be reported once and tells the loops over children and objects to
    // stop.
    if (++nodes > kMaxLayoutNodes) {
      if (!tooMany) Error(where, "more than " + std::to_string(kMaxLayoutNodes) + " objects");
      tooMany = true;
      return std::nullopt;
    }
    if (!v.is_object()) {
      Error(where, "an object must be a JSON object, not " + engine::JsonExcerpt(v));
      return std::nullopt;
    }
    LayoutNode node;
    // The prefab goes first so that the object's own members win. It is applied at the object's
    // own depth, so its children sit on the same level as the object's. The prefab name in angle
    // brackets in `where` shows which source a message is about.
    if (auto use = v.find("use"); use != v.end()) {
      std::string name;
      if (Text(*use, where + ".use", name)) {
        auto p = prefabs.find(name);
        if (p == prefabs.end()) Error(where + ".use", "no prefab is named " + engine::TextExcerpt(name));
        else Apply(*p->second, where + "<" + name + ">", depth, node);
      }
    }
    Apply(v, where, depth, node);
    // Must wait until both passes are done: a prefab may give the role "shelf" while the object
    // using it gives the required "line".
    CheckSettings(node, where);
    return node;
  }
};

// A node's local matrix.
engine::Matrix4 Local(const LayoutNode& n) {
  // Builds translation * rotation * scale, so a point is scaled first, then turned, then moved. A
  // different order would let the scale or the rotation distort the position.
  engine::Matrix4 m = glm::translate(engine::Matrix4(1.0f), n.position);
  m = m * glm::mat4_cast(engine::math::Euler(n.rotation));
  return glm::scale(m, n.scale);
}

struct Placed {
  const LayoutNode* node;
  engine::Matrix4 world;
  std::string path;
  int owner;  // index of the nearest enclosing shelf or salon, -1 for none
};

// Appends each node before its children, so a parent's index is lower than theirs. `out` keeps
// pointers to the nodes, so the layout must stay alive and unchanged while the list is in use.
void Flatten(const std::vector<LayoutNode>& nodes, const engine::Matrix4& parent, const std::string& prefix,
             int owner, std::vector<Placed>& out) {
  for (const LayoutNode& n : nodes) {
    Placed p{&n, parent * Local(n), prefix + (n.name.empty() ? "?" : n.name), owner};
    const int self = static_cast<int>(out.size());
    // The recursion below reads the local `p` and not the copy in `out`, because growing the
    // vector may move its elements and leave a reference into it dangling.
    out.push_back(p);
    // Children of a shelf or salon get its index as owner; under other nodes the owner passes
    // through, so parts may sit in nested groups. The station's own entry keeps the outer owner.
    const bool station = n.role == "shelf" || n.role == "hairSalon" || n.role == "skinSalon";
    Flatten(n.children, p.world, p.path + "/", station ? self : owner, out);
  }
}

// With glm's column-major matrices the fourth column holds the translation, which is the world
// position of the node's origin.
engine::Vector3 Origin(const engine::Matrix4& m) { return engine::Vector3(m[3]); }

// Whether a world point lies inside the unit box posed by `m`.
bool InsideBox(const engine::Matrix4& m, const engine::Vector3& p, bool ignoreY) {
  // Brings the point into the box's own space, where the box reaches from -0.5 to 0.5 on each axis
  // whatever its pose. For a box at x = 10 scaled by 4, x = 11.5 becomes 0.375 and is inside,
  // while 12.5 becomes 0.625 and is outside.
  engine::Vector3 l = engine::Vector3(glm::inverse(m) * glm::vec4(p, 1));
  // The small margin keeps points exactly on a face inside despite rounding. It is in box units,
  // so it grows with the box's scale.
  const float e = 0.5f + 1e-4f;
  return std::fabs(l.x) <= e && std::fabs(l.z) <= e && (ignoreY || std::fabs(l.y) <= e);
}

}  // namespace

// A missing setting reads as empty text, which cannot be confused with a parsed value, since the
// parser refuses empty settings.
std::string LayoutNode::Setting(const std::string& key) const {
  auto it = settings.find(key);
  return it == settings.end() ? std::string() : it->second;
}

// The number is the least count of complete shelves a line needs in CheckStoreLayout; more are
// accepted. The names are also the permitted "line" values.
const std::vector<ShelfLineSpec>& ShelfLineSpecs() {
  static const std::vector<ShelfLineSpec> lines = {
      {"skirtShelfList", 12},    {"shoeShelkList", 8},     {"shirtShelfList", 12},  {"headphoneShelfList", 5},
      {"muShelfList", 9},        {"noShelfList", 5},       {"hairShelfList", 11},   {"emotionShelfList", 10},
      {"dressShelfList", 13},    {"bagShelfList", 8},      {"wingShelfList", 6},    {"glassShelfList", 7},
      {"necklaceShelfList", 5},  {"scarfShelfList", 10},
  };
  return lines;
}

// Serves both as the permitted names of the role "point" and as the list of which CheckStoreLayout
// wants exactly one each.
const std::vector<std::string>& RequiredPointNames() {
  static const std::vector<std::string> names = {"initPos",         "doorCheckPos", "waitRoomCull",
                                                 "startCatwalkPos", "performPos",   "endCatwalkPos"};
  return names;
}

const std::vector<std::string>& RequiredStationNames() {
  static const std::vector<std::string> names = {
      "mainCamStat",           "mainCamCabinStat",      "mainCamSalonStat",       "mainCamSkinSalonStat",
      "preStageCamHolderStat", "stageCamHolderStat",    "preCeremonyCamHolderStat", "ceremonyCamHolderStat",
      "preCeremonyMainCamStat", "ceremonyMainCamStat"};
  return names;
}

// Returns a layout only if this call added no messages; what the caller's list already held does
// not count. Nothing partial is returned, though parsing goes on after most errors so that one run
// reports many of them.
std::optional<StoreLayout> ParseStoreLayout(std::string_view text, std::vector<std::string>& errors) {
  const std::size_t before = errors.size();
  if (text.size() > kMaxLayoutBytes) {
    errors.push_back("the layout is " + std::to_string(text.size()) + " bytes, more than the " +
                     std::to_string(kMaxLayoutBytes) + " a layout may have");
    return std::nullopt;
  }
  std::string error;
  auto doc = engine::ParseJson(text, &error);
  if (!doc) {
    errors.push_back(error);
    return std::nullopt;
  }
  if (!doc->is_object() || !doc->contains("objects") || !doc->at("objects").is_array()) {
    errors.push_back("a layout needs an object with an \"objects\" list");
    return std::nullopt;
  }
  // The parser will point into `doc`, which therefore has to stay alive until the last object is
  // built.
  Parser parser{errors, {}};
  StoreLayout layout;
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    if (it.key() == "name") parser.Text(it.value(), "name", layout.name);
    else if (it.key() == "prefabs") {
      if (!it.value().is_object()) {
        parser.Error("prefabs", "must be an object, not " + engine::JsonExcerpt(it.value()));
        continue;
      }
      for (auto p = it.value().begin(); p != it.value().end(); ++p) {
        // Only the prefab's top level is refused a "use"; its children may use prefabs, since they
        // are built by Node().
        if (!p.value().is_object()) parser.Error("prefabs." + p.key(), "must be an object, not " + engine::JsonExcerpt(p.value()));
        else if (p.value().contains("use")) parser.Error("prefabs." + p.key(), "a prefab cannot use another prefab");
        else parser.prefabs[p.key()] = &p.value();
      }
    } else if (it.key() != "objects") {
      parser.Error("layout", "unknown member " + engine::TextExcerpt(it.key()));
    }
  }
  // Objects are read after the loop over the members, when all prefabs are known, so the order of
  // members in the document does not matter.
  const json& objects = doc->at("objects");
  for (std::size_t i = 0; i < objects.size() && !parser.tooMany; ++i)
    if (auto node = parser.Node(objects[i], "objects[" + std::to_string(i) + "]", 1)) layout.objects.push_back(std::move(*node));
  if (errors.size() > before) return std::nullopt;
  return layout;
}

std::optional<StoreLayout> LoadStoreLayout(const std::filesystem::path& path, std::vector<std::string>& errors) {
  std::string error;
  auto bytes = engine::ReadFile(path, &error);
  if (!bytes) {
    errors.push_back(error);
    return std::nullopt;
  }
  const std::size_t before = errors.size();
  auto layout = ParseStoreLayout(*bytes, errors);
  // Prefixes only the messages added by this parse and leaves the caller's earlier ones as they
  // were.
  for (std::size_t i = before; i < errors.size(); ++i) errors[i] = path.string() + ": " + errors[i];
  return layout;
}

// Collects the problems it finds instead of stopping at the first; an empty result means none were
// found. The pointers gathered below refer into `all`, which is not changed after Flatten, and
// into the layout.
std::vector<std::string> CheckStoreLayout(const StoreLayout& layout) {
  std::vector<std::string> problems;
  std::vector<Placed> all;
  Flatten(layout.objects, engine::Matrix4(1.0f), "", -1, all);

  // With an empty key the role alone decides, which is how doors and salons are counted.
  auto count = [&](const std::string& role, const std::string& key, const std::string& value) {
    return std::count_if(all.begin(), all.end(), [&](const Placed& p) {
      return p.node->role == role && (key.empty() || p.node->Setting(key) == value);
    });
  };
  auto once = [&](const std::string& what, const std::string& role, const std::string& key, const std::string& value) {
    const auto n = count(role, key, value);
    if (n == 0) problems.push_back("no " + what);
    else if (n > 1) problems.push_back(std::to_string(n) + " objects are the " + what + "; one must be");
  };
  for (const char* zone : {"shop", "stage", "ceremony"}) once(std::string(zone) + " zone", "zone", "zone", zone);
  once("door", "door", "", "");
  for (const char* g : {"1", "2"}) once(std::string("entrance gate ") + g, "gate", "index", g);
  for (const std::string& name : RequiredPointNames()) once("point " + name, "point", "name", name);
  for (const std::string& name : RequiredStationNames()) once("station " + name, "station", "name", name);
  for (int rank = 1; rank <= 6; ++rank) once("podium place " + std::to_string(rank), "podium", "rank", std::to_string(rank));
  for (const char* side : {"left", "right"}) once(std::string(side) + " curtain", "curtain", "side", side);
  if (count("hairSalon", "", "") == 0) problems.push_back("no hair-salon desk");
  if (count("skinSalon", "", "") == 0) problems.push_back("no skin-salon capsule");

  // Parts of each station, by its index in `all`.
  std::map<int, std::map<std::string, std::vector<const Placed*>>> parts;
  // Only nodes below a shelf or salon are grouped, so a stray ring elsewhere in the tree does not
  // count as a part.
  for (const Placed& p : all)
    if (p.owner >= 0 && !p.node->role.empty()) parts[p.owner][p.node->role].push_back(&p);

  std::vector<const Placed*> obstacles, floors;
  for (const Placed& p : all) {
    if (p.node->nav == "obstacle") obstacles.push_back(&p);
    if (p.node->nav == "walkable") floors.push_back(&p);
    if (p.node->role == "wall" && (p.node->layer != 6 || p.node->shape.empty() || !p.node->collider))
      problems.push_back(p.path + ": a wall needs layer 6, a shape and a collider for the view ray");
    if (p.node->role == "station") {
      // Its values are read as written, so a moved parent would silently put the camera elsewhere.
      const engine::Matrix4 d = p.world - Local(*p.node);
      float off = 0;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) off = std::max(off, std::fabs(d[c][r]));
      if (off > 1e-4f) problems.push_back(p.path + ": a station must stand in groups that are not moved, turned or scaled");
    }
    if (p.node->role == "occluder" && (p.node->layer != 10 || !p.node->collider))
      problems.push_back(p.path + ": an occluder needs layer 10 and a collider");
  }

  // Where figures are sent or placed to walk on: on a floor and clear of every obstacle.
  auto standing = [&](const Placed& p, const engine::Vector3& at, const std::string& what) {
    bool good = true;
    for (const Placed* o : obstacles) {
      bool inside = false;
      // Probes near the feet, the middle and the head, because an obstacle need not reach the
      // ground. A box spanning heights 0.7 to 1.1 above the point is hit by the 0.9 probe alone.
      for (float up : {0.1f, 0.9f, 1.7f}) inside = inside || InsideBox(o->world, at + engine::Vector3(0, up, 0), false);
      if (inside) {
        problems.push_back(p.path + ": " + what + " stands inside the obstacle " + o->path);
        good = false;
      }
    }
    // The height is left out of the box test, as a point on top of a thin floor lies outside its
    // box. It is compared with the floor's origin instead: for a floor at y = 0, a point at 0.3
    // passes and one at 0.6 does not.
    const bool onFloor = std::any_of(floors.begin(), floors.end(), [&](const Placed* f) {
      return InsideBox(f->world, at, true) && std::fabs(Origin(f->world).y - at.y) < 0.5f;
    });
    if (!onFloor) {
      problems.push_back(p.path + ": " + what + " stands on no walkable floor");
      good = false;
    }
    return good;
  };
  for (const Placed& p : all)
    if (p.node->role == "point") standing(p, Origin(p.world), "the point");

  std::map<std::string, int> complete;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Placed& s = all[i];
    const std::string& role = s.node->role;
    if (role != "shelf" && role != "hairSalon" && role != "skinSalon") continue;
    // The key is the index in `all`, the same number Flatten stored as owner. Asking for an absent
    // role adds an empty list, which then counts as 0.
    auto& mine = parts[static_cast<int>(i)];
    std::vector<std::string> need = {"steppingStone", "ring", "backupCircle"};
    if (role == "shelf") need.insert(need.end(), {"itemHold", "activeCircle", "priceText", "adIcon", "goldIcon"});
    if (role == "skinSalon") need.push_back("glass");
    bool good = true;
    for (const std::string& r : need) {
      if (mine[r].size() != 1) {
        problems.push_back(s.path + ": needs one " + r + ", has " + std::to_string(mine[r].size()));
        good = false;
      }
    }
    // The tests below take mine["ring"][0], which exists only if the count above was right. A
    // station with missing or doubled parts is therefore reported for those alone.
    if (!good) continue;
    // The station's own object carries the trigger: trigger hooks reach only the components of the
    // collider's object, and the player finds the shelf on the object it touched.
    if (!s.node->collider || !s.node->collider->trigger) {
      problems.push_back(s.path + ": needs its own collider with \"trigger\": true");
      good = false;
    }
    if (role == "shelf" && s.node->tag != "Shelf") {
      problems.push_back(s.path + ": a shelf must be tagged \"Shelf\", not " + engine::TextExcerpt(s.node->tag));
      good = false;
    }
    if (mine["ring"][0]->node->shader != "Ring") {
      problems.push_back(mine["ring"][0]->path + ": the ring needs the Ring shader for its arc");
      good = false;
    }
    const engine::Vector3 ring = Origin(mine["ring"][0]->world);
    // The ring's position is tested, not the station's own origin. The call comes before the test
    // of `good`, so this problem is reported even when an earlier one was found.
    if (!standing(s, ring, "its ring")) good = false;
    if (good && role == "shelf") ++complete[s.node->Setting("line")];
  }
  for (const ShelfLineSpec& line : ShelfLineSpecs()) {
    // Only shelves that passed every test count. Of 12 shelves on "skirtShelfList", one without
    // its ring leaves 11, so the line is reported as well as the shelf. A line with no complete
    // shelf reads as 0.
    if (complete[line.name] < line.count)
      problems.push_back(std::string("the line ") + line.name + " has " + std::to_string(complete[line.name]) +
                         " complete shelves; it needs at least " + std::to_string(line.count));
    if (count("sign", "line", line.name) == 0) problems.push_back(std::string("the line ") + line.name + " has no sign");
  }
  return problems;
}
