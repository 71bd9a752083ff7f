/*
 * Holds the table of shape families and uses it to read and write the JSON descriptions of
 * templates. A family fixes how a shape is worn, what it hangs on and which parameters it takes,
 * with their ranges. ParseTemplateDescription checks a text against that table through a Reader
 * that gathers problems instead of stopping at the first, and WriteTemplateDescription produces
 * the same layout from a description in memory. The colour, holder and bone helpers serve those
 * two and can also be called alone. The table is built once, on first use, and not changed
 * afterwards.
 */
#include "catalogue/TemplateDescription.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/ItemTypes.h"
#include "engine/Figure.h"
#include "engine/Json.h"

namespace {

using Json = nlohmann::json;
// Short names that keep the table rows readable. A description must state the same wear as its
// family or it is refused.
constexpr WearType kModel = WearType::ModelType;
constexpr WearType kMaterial = WearType::MaterialType;
constexpr WearType kAdvanced = WearType::AdvancedType;

// Parameters that several families share.
const std::vector<ShapeParameter> kPrint{{"pattern", 0, 11, 0}, {"scale", 1, 16, 4}, {"collar", 0, 1, 0}};
// Each parameter is a name, its least and greatest value and the value used when it is left out:
// volume runs from 1 to 1.25 and is 1.08 if not given. All eight hair families copy this list, so
// a change here reaches each of them.
const std::vector<ShapeParameter> kHair{{"fringe", 0, 3, 1},
                                        {"volume", 1.0f, 1.25f, 1.08f},
                                        {"length", 0, 1, 0.5f},
                                        {"strands", 4, 16, 8},
                                        {"wave", 0, 1, 0}};
const std::vector<ShapeParameter> kGlass{
    {"size", 0.022f, 0.036f, 0.028f}, {"lens", 0, 1, 0}, {"frame", 0.002f, 0.006f, 0.0035f}};
// Nothing marks a parameter as a whole number or a switch. The parser takes any finite number
// within the range, so a handle of 1.5 comes through as it is.
const std::vector<ShapeParameter> kBag{{"width", 0.12f, 0.26f, 0.18f},
                                       {"height", 0.08f, 0.22f, 0.14f},
                                       {"depth", 0.03f, 0.1f, 0.06f},
                                       {"handle", 0, 2, 1},
                                       {"clasp", 0, 1, 1}};
const std::vector<ShapeParameter> kWing{
    {"span", 0.38f, 0.5f, 0.42f}, {"height", 0.32f, 0.6f, 0.44f}, {"spread", 0, 40, 20}, {"spots", 0, 1, 0}};
// The four dress families share these fallbacks too: a ballgown and a mermaid that give no numbers
// both get length 0.6 and flare 0.18.
const std::vector<ShapeParameter> kDress{{"length", 0.25f, 0.86f, 0.6f},
                                         {"flare", 0.02f, 0.45f, 0.18f},
                                         {"sleeves", 0, 3, 0},
                                         {"belt", 0, 1, 0},
                                         {"bow", 0, 1, 0}};
// Used by sneaker, boot and sandal. Heel and slipper do not list it, so a "sole" in their
// descriptions is refused as unknown.
const ShapeParameter kShoeSole{"sole", 0.008f, 0.03f, 0.016f};

// A row holds category, name, wear, holder, bone, one of the kStands names and the parameters.
// Names need to be unique only within a category: "print" is both a shirt and a skirt. Material
// rows leave holder and bone empty, and advanced rows leave the bone empty because their pieces
// follow several bones. Descriptions have to repeat holder and bone exactly, so changing them in a
// row invalidates the existing descriptions of that family.
std::vector<ShapeFamily> MakeFamilies() {
  using I = ItemType;
  // clang-format off
  std::vector<ShapeFamily> families = {
      // Hats sit on the head bone: the joint at the top of the neck, the head's centre 9 cm above it.
      {I::Hat, "headphone", kModel, "hatHolder", "Head", "head",
       {{"cup", 0.035f, 0.065f, 0.05f}, {"squareCups", 0, 1, 0}, {"ears", 0, 1, 0}, {"mic", 0, 1, 0},
        {"band", 0.008f, 0.02f, 0.012f}}},
      {I::Hat, "band", kModel, "hatHolder", "Head", "head",
       {{"ornament", 0, 4, 0}, {"size", 0.02f, 0.06f, 0.035f}, {"tilt", 0, 40, 15},
        {"thickness", 0.005f, 0.015f, 0.008f}}},
      {I::Hat, "bow", kModel, "hatHolder", "Head", "head",
       {{"size", 0.06f, 0.1f, 0.075f}, {"place", 0, 2, 0}, {"tails", 0, 1, 0}, {"knot", 0.01f, 0.03f, 0.016f},
        {"tilt", -40, 40, 0}}},
      {I::Hat, "cap", kModel, "hatHolder", "Head", "head",
       {{"brim", 0.05f, 0.1f, 0.07f}, {"height", 0.04f, 0.08f, 0.06f}, {"backwards", 0, 1, 0}}},
      {I::Hat, "tophat", kModel, "hatHolder", "Head", "head",
       {{"height", 0.1f, 0.2f, 0.14f}, {"brim", 0.02f, 0.06f, 0.04f}, {"ribbon", 0, 1, 1}}},
      {I::Hat, "beret", kModel, "hatHolder", "Head", "head",
       {{"size", 1.0f, 1.4f, 1.2f}, {"tilt", 0, 30, 15}, {"stalk", 0, 1, 0}}},
      {I::Hat, "sunhat", kModel, "hatHolder", "Head", "head",
       {{"brim", 0.06f, 0.14f, 0.1f}, {"droop", 0, 0.04f, 0.02f}, {"ribbon", 0, 1, 1}}},
      {I::Hat, "beanie", kModel, "hatHolder", "Head", "head",
       {{"height", 0.07f, 0.12f, 0.09f}, {"pompom", 0, 0.05f, 0.03f}, {"cuff", 0, 1, 1}}},
      {I::Hat, "witch", kModel, "hatHolder", "Head", "head",
       {{"height", 0.15f, 0.3f, 0.22f}, {"brim", 0.05f, 0.1f, 0.07f}, {"bend", 0, 1, 0}}},
      {I::Hat, "crown", kModel, "hatHolder", "Head", "head",
       {{"points", 4, 9, 5}, {"height", 0.03f, 0.08f, 0.05f}, {"gems", 0, 1, 1}}},
      {I::Hat, "cowboy", kModel, "hatHolder", "Head", "head",
       {{"brim", 0.06f, 0.12f, 0.09f}, {"height", 0.08f, 0.13f, 0.1f}, {"curl", 0, 0.04f, 0.02f}}},

      // Shirts: prints are body materials; vests and capes hang on the chest; coats have sleeves that
      // follow the arms, so they carry their own bones.
      {I::Shirt, "print", kMaterial, "", "", "torso", kPrint},
      {I::Shirt, "vest", kModel, "shirtHolder", "Chest", "bust",
       {{"length", 0, 0.3f, 0.1f}, {"puffy", 0, 1, 0}, {"collar", 0, 2, 1}, {"buttons", 0, 6, 3}}},
      {I::Shirt, "cape", kModel, "shirtHolder", "Chest", "bust",
       {{"length", 0.3f, 0.9f, 0.5f}, {"hood", 0, 1, 0}, {"clasp", 0, 1, 1}}},
      {I::Shirt, "coat", kAdvanced, "advancedShirt", "", "bust",
       {{"length", 0, 0.4f, 0.15f}, {"collar", 0, 2, 1}, {"buttons", 0, 6, 4}, {"puffy", 0, 1, 0},
        {"belt", 0, 1, 0}}},

      // Skirts: trousers and swim bottoms are body materials; skirts hang on the hips; flowing skirts
      // have a panel on each leg.
      {I::Skirt, "print", kMaterial, "", "", "legs", kPrint},
      {I::Skirt, "skirt", kModel, "skirtHolder", "Hips", "legs",
       {{"length", 0.12f, 0.6f, 0.3f}, {"flare", 0, 0.2f, 0.08f}, {"tiers", 1, 3, 1}, {"pleats", 0, 24, 0},
        {"waistband", 0, 1, 1}}},
      {I::Skirt, "flowing", kAdvanced, "advancedSkirt", "", "legs",
       {{"length", 0.2f, 0.75f, 0.45f}, {"flare", 0.02f, 0.15f, 0.08f}, {"waistband", 0, 1, 1}}},

      // Shoes are always animated: a shoe on each foot bone of their own legs.
      {I::Shoe, "sneaker", kAdvanced, "advancedShoe", "", "plate",
       {{"height", 0.05f, 0.09f, 0.07f}, kShoeSole, {"stripes", 0, 3, 1}}},
      {I::Shoe, "boot", kAdvanced, "advancedShoe", "", "plate",
       {{"shaft", 0.1f, 0.3f, 0.18f}, kShoeSole, {"cuff", 0, 1, 0}}},
      {I::Shoe, "heel", kAdvanced, "advancedShoe", "", "plate",
       {{"heel", 0.03f, 0.08f, 0.05f}, {"strap", 0, 1, 0}, {"toe", 0, 1, 0}}},
      {I::Shoe, "sandal", kAdvanced, "advancedShoe", "", "plate", {{"straps", 1, 3, 2}, kShoeSole}},
      {I::Shoe, "slipper", kAdvanced, "advancedShoe", "", "plate",
       {{"pompom", 0, 0.04f, 0.025f}, {"fluffy", 0, 1, 0}}},

      // Emotions are face materials with a closed-eye twin.
      {I::Emotion, "face", kMaterial, "", "", "head",
       {{"eyes", 0, 9, 0}, {"mouth", 0, 7, 0}, {"blush", 0, 1, 0}, {"brows", 0, 2, 0},
        {"size", 0.8f, 1.3f, 1.0f}}},

      // Hairs: a cap over the head plus the style's pieces, textured with strands.
      {I::Hair, "bob", kModel, "hairHolder", "Head", "head", kHair},
      {I::Hair, "ponytail", kModel, "hairHolder", "Head", "head", kHair},
      {I::Hair, "bun", kModel, "hairHolder", "Head", "head", kHair},
      {I::Hair, "twintails", kModel, "hairHolder", "Head", "head", kHair},
      {I::Hair, "long", kModel, "hairHolder", "Head", "head", kHair},
      {I::Hair, "spiky", kModel, "hairHolder", "Head", "head", kHair},
      {I::Hair, "afro", kModel, "hairHolder", "Head", "head", kHair},
      {I::Hair, "pixie", kModel, "hairHolder", "Head", "head", kHair},

      // Dresses are always animated: bodice, skirt and sleeves on their own bones.
      {I::FullDress, "gown", kAdvanced, "advancedDress", "", "plate", kDress},
      {I::FullDress, "cocktail", kAdvanced, "advancedDress", "", "plate", kDress},
      {I::FullDress, "ballgown", kAdvanced, "advancedDress", "", "plate", kDress},
      {I::FullDress, "mermaid", kAdvanced, "advancedDress", "", "plate", kDress},

      {I::Glass, "round", kModel, "glassHolder", "Head", "head", kGlass},
      {I::Glass, "square", kModel, "glassHolder", "Head", "head", kGlass},
      {I::Glass, "heart", kModel, "glassHolder", "Head", "head", kGlass},
      {I::Glass, "star", kModel, "glassHolder", "Head", "head", kGlass},
      {I::Glass, "cateye", kModel, "glassHolder", "Head", "head", kGlass},

      // Bags hang from the right hand.
      {I::Bag, "handbag", kModel, "bagHolder", "Hand.R", "plate", kBag},
      {I::Bag, "tote", kModel, "bagHolder", "Hand.R", "plate", kBag},
      {I::Bag, "purse", kModel, "bagHolder", "Hand.R", "plate", kBag},
      {I::Bag, "bucket", kModel, "bagHolder", "Hand.R", "plate", kBag},
      {I::Bag, "heartbag", kModel, "bagHolder", "Hand.R", "plate", kBag},

      // Wings spread from the back of the chest.
      {I::Wing, "butterfly", kModel, "wingHolder", "Chest", "pedestal", kWing},
      {I::Wing, "angel", kModel, "wingHolder", "Chest", "pedestal", kWing},
      {I::Wing, "bat", kModel, "wingHolder", "Chest", "pedestal", kWing},
      {I::Wing, "fairy", kModel, "wingHolder", "Chest", "pedestal", kWing},

      // Necks: necklaces and short scarves on the neck bone; long scarves follow the chest as well.
      {I::Neck, "necklace", kModel, "neckHolder", "Neck", "bust",
       {{"chain", 0.002f, 0.006f, 0.003f}, {"pendant", 0, 4, 1}, {"drop", 0.02f, 0.08f, 0.05f}}},
      {I::Neck, "beads", kModel, "neckHolder", "Neck", "bust",
       {{"count", 12, 32, 20}, {"bead", 0.005f, 0.012f, 0.008f}, {"drop", 0.02f, 0.08f, 0.04f}}},
      {I::Neck, "choker", kModel, "neckHolder", "Neck", "bust",
       {{"width", 0.006f, 0.02f, 0.012f}, {"pendant", 0, 4, 0}}},
      {I::Neck, "scarf", kModel, "neckHolder", "Neck", "bust",
       {{"thickness", 0.018f, 0.04f, 0.028f}, {"tails", 0, 2, 1}, {"tailLength", 0.1f, 0.35f, 0.2f},
        {"knot", 0, 1, 0}}},
      {I::Neck, "longscarf", kAdvanced, "advancedScarf", "", "bust",
       {{"thickness", 0.018f, 0.04f, 0.03f}, {"tails", 1, 2, 2}, {"tailLength", 0.2f, 0.5f, 0.35f}}},
  };
  // clang-format on
  // The None record of every catalogue names templates too: wearing presets load them like any other
  // item, so they must load, but they show and wear nothing.
  for (const auto& entry : EnumEntries<ItemType>())
    families.push_back({entry.value, "none", kModel, "", "", "plate", {}});
  // The "none" rows have no parameters, so a None description whose shape holds anything besides
  // its family is refused.
  return families;
}

// A holder used in the family table has to be listed here as well: the parser wants it both known
// and equal to the family's, so a missing entry would refuse every item of that family.
constexpr const char* kHolders[] = {"hatHolder",     "shirtHolder",   "skirtHolder",   "hairHolder",
                                    "neckHolder",    "wingHolder",    "glassHolder",   "bagHolder",
                                    "advancedShirt", "advancedDress", "advancedSkirt", "advancedShoe",
                                    "advancedScarf"};
// The stands a deco description may name. The parser accepts any of them for any family, without
// comparing it with the one in the family's row.
constexpr const char* kStands[] = {"head", "bust", "torso", "legs", "plate", "pedestal"};

// Returns 0 to 15, or -1 for any other character, so one test for a negative value finds bad
// input: 'b' and 'B' both give 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Outside text in a problem: quoted, and cut short.
std::string Shown(std::string_view text) { return engine::TextExcerpt(text); }

// The stored form's own strings, known to need no escaping.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Collects the problems of one description, each prefixed with where it is.
class Reader {
 public:
  // Keeps a reference, so the caller's list must outlive the reader.
  explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

  // Records and returns, so the caller reads on and one pass can collect several problems.
  void Problem(const std::string& what) {
    errors_.push_back(what);
    ok = false;
  }

  // Reports each unknown member, not just the first. Missing members are left to the getters
  // below.
  void OnlyMembers(const Json& object, std::string_view where,
                   std::initializer_list<std::string_view> known) {
    for (auto it = object.begin(); it != object.end(); ++it)
      if (std::find(known.begin(), known.end(), it.key()) == known.end())
        Problem(std::string(where) + "unknown member " + Shown(it.key()));
  }

  // Null means the member is absent, which is a problem only if it is required. A member whose
  // value is JSON null is found, and then fails the caller's type check. The pointer leads into
  // `object` and is good only as long as the document is.
  const Json* Member(const Json& object, std::string_view where, const char* name, bool required) {
    auto it = object.find(name);
    if (it == object.end()) {
      if (required) Problem(std::string(where) + Shown(name) + " is missing");
      return nullptr;
    }
    return &*it;
  }

  // `out` is written only on success, so a default placed there survives. False can also mean that
  // an optional member was absent, so it does not prove a problem; `ok` tells that. The other
  // getters follow the same rule.
  bool String(const Json& object, std::string_view where, const char* name, std::string& out,
              bool required = true) {
    const Json* v = Member(object, where, name, required);
    if (!v) return false;
    if (!v->is_string()) {
      Problem(std::string(where) + Shown(name) + " must be a string");
      return false;
    }
    out = v->get<std::string>();
    return true;
  }

  bool Int(const Json& object, std::string_view where, const char* name, int& out, bool required = true) {
    const Json* v = Member(object, where, name, required);
    if (!v) return false;
    // The kind is tested first, so only integers are converted, and the range is tested before
    // narrowing: 3000000000 is refused instead of being cut to 32 bits, and 2.0 is refused because
    // JSON reads it as a fraction.
    if (!v->is_number_integer() || v->get<long long>() < INT32_MIN || v->get<long long>() > INT32_MAX) {
      Problem(std::string(where) + Shown(name) + " must be a 32-bit integer");
      return false;
    }
    out = v->get<int>();
    return true;
  }

  // Whole numbers pass as well as fractions, so a parameter can be written as 2 without a decimal
  // point.
  bool Number(const Json& object, std::string_view where, const char* name, float& out,
              bool required = true) {
    const Json* v = Member(object, where, name, required);
    if (!v) return false;
    if (!v->is_number() || !std::isfinite(v->get<double>())) {
      Problem(std::string(where) + Shown(name) + " must be a finite number");
      return false;
    }
    out = v->get<float>();
    return true;
  }

  // Flags are always optional: an absent one is no problem and leaves `out` as it was.
  bool Bool(const Json& object, std::string_view where, const char* name, bool& out) {
    const Json* v = Member(object, where, name, false);
    if (!v) return false;
    if (!v->is_boolean()) {
      Problem(std::string(where) + Shown(name) + " must be true or false");
      return false;
    }
    out = v->get<bool>();
    return true;
  }

  // Null for an absent member and for one of the wrong kind, so a caller can skip the whole
  // section with one test; whatever had to be reported has been by then.
  const Json* Object(const Json& object, std::string_view where, const char* name, bool required) {
    const Json* v = Member(object, where, name, required);
    if (v && !v->is_object()) {
      Problem(std::string(where) + Shown(name) + " must be an object");
      return nullptr;
    }
    return v;
  }

  // Cleared by the first problem and never set again. It covers this reader alone, so problems
  // that were in the list beforehand do not make a good description fail.
  bool ok = true;

 private:
  std::vector<std::string>& errors_;
};

// Five significant digits hide the noise of float values and drop trailing zeros: 0.0035f gives
// "0.0035" and 1.0f gives "1". Finer values are rounded, 0.123456 to 0.12346, so they do not
// survive writing and reading unchanged.
std::string FormatNumber(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5g", static_cast<double>(value));
  return text;
}

}  // namespace

const std::vector<ShapeFamily>& ShapeFamilies() {
  // Built by the first call and kept until the program ends, so pointers from FindShapeFamily stay
  // valid. The rows copy the shared parameter lists above, so that first call must not come from
  // another file's static initializer, which may run before those lists exist.
  static const std::vector<ShapeFamily> families = MakeFamilies();
  return families;
}

// Both category and name have to match, since a name may occur in several categories. Null when
// the category has no such family.
const ShapeFamily* FindShapeFamily(ItemType category, std::string_view name) {
  for (const ShapeFamily& f : ShapeFamilies())
    if (f.category == category && name == f.name) return &f;
  return nullptr;
}

// For a parameter of the family, gives the stored value or else the fallback, held within the
// range: a cap with brim 0.3 gives 0.1, and one without a brim gives 0.07. For a name the family
// lacks, or an unknown family, it gives the stored value as it is, or 0. The range is applied here
// as well as in the parser because params can also be set directly.
float TemplateDescription::Param(std::string_view name) const {
  const ShapeFamily* f = FindShapeFamily(category, family);
  const ShapeParameter* parameter = nullptr;
  if (f)
    for (const ShapeParameter& p : f->parameters)
      if (name == p.name) parameter = &p;
  auto it = params.find(std::string(name));
  if (!parameter) return it == params.end() ? 0.0f : it->second;
  float v = it == params.end() ? parameter->fallback : it->second;
  return std::clamp(v, parameter->min, parameter->max);
}

// Alpha is dropped. Each channel is limited to 0..1 and rounded, not cut: 0.5 becomes 127.5, then
// 128, written 80.
std::string ColorToHex(const engine::Color& color) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  // Room for '#', six digits and the terminating zero. The limit on each channel is what keeps it
  // to two digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b));
  return text;
}

// Takes exactly '#' and six digits of either case, and sets alpha to 1. "#FF8000" gives 1, about
// 0.502 and 0. Passing the result to ColorToHex gives the same digits back, in upper case.
std::optional<engine::Color> ColorFromHex(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int d[6];
  for (int i = 0; i < 6; ++i)
    if ((d[i] = HexDigit(text[1 + i])) < 0) return std::nullopt;
  // `i` is the index of a pair's first digit, hence 0, 2 and 4 below.
  auto channel = [&](int i) { return static_cast<float>(d[i] * 16 + d[i + 1]) / 255.0f; };
  return engine::Color{channel(0), channel(2), channel(4), 1};
}

// An empty name is not a known holder; the parser lets it through with a test of its own.
bool IsKnownHolder(std::string_view holder) {
  return std::any_of(std::begin(kHolders), std::end(kHolders), [&](const char* h) { return holder == h; });
}

// Empty counts as a valid name here, because material and advanced families hang on no single
// bone.
bool IsFigureBoneName(std::string_view bone) {
  if (bone.empty()) return true;
  for (const engine::FigureBoneInfo& b : engine::Figure::Skeleton())
    if (bone == b.name) return true;
  return false;
}

// Text that is not a JSON object ends the parse at once; after that, problems are gathered to the
// end and any of them makes the result empty. Fields that failed keep their defaults meanwhile,
// and later checks still run on them. The order matters: the type is looked up in the category,
// the shape is checked against category, type and wear, and the attachment against the family
// found in the shape.
std::optional<TemplateDescription> ParseTemplateDescription(std::string_view text,
                                                            std::vector<std::string>& errors) {
  std::string reason;
  std::optional<Json> parsed = engine::ParseJson(text, &reason);
  if (!parsed) {
    errors.push_back("not valid JSON: " + reason);
    return std::nullopt;
  }
  const Json& doc = *parsed;
  if (!doc.is_object()) {
    errors.push_back("the description must be a JSON object");
    return std::nullopt;
  }
  Reader r(errors);
  TemplateDescription d;

  std::string categoryName, kindName, wearName;
  if (r.String(doc, "", "category", categoryName)) {
    if (auto c = EnumFromString<ItemType>(categoryName))
      d.category = *c;
    else
      r.Problem("unknown category " + Shown(categoryName));
  }
  // The type's value depends on the category, so the lookup waits until nothing has gone wrong;
  // otherwise a misspelt category would bring a second, misleading problem about the type.
  if (r.String(doc, "", "type", d.type) && r.ok) {
    if (auto v = TypeValueInCategory(d.category, d.type))
      d.typeValue = *v;
    else
      r.Problem("unknown " + categoryName + " type " + Shown(d.type));
  }
  if (r.String(doc, "", "template", kindName)) {
    if (kindName == "item")
      d.kind = TemplateKind::Item;
    else if (kindName == "deco")
      d.kind = TemplateKind::Deco;
    else
      r.Problem("\"template\" must be \"item\" or \"deco\", not " + Shown(kindName));
  }
  if (r.String(doc, "", "wear", wearName)) {
    if (auto w = EnumFromString<WearType>(wearName))
      d.wear = *w;
    else
      r.Problem("unknown wear kind " + Shown(wearName));
  }
  // The two kinds share shape and colours but not the rest: ids, attachment and hiding belong to
  // items, the display to decos. A member of the other kind is reported as unknown.
  const bool isItem = d.kind == TemplateKind::Item;
  if (isItem)
    r.OnlyMembers(
        doc, "",
        {"category", "type", "template", "wear", "itemId", "typeGroup", "attach", "hide", "shape", "colors"});
  else
    r.OnlyMembers(doc, "", {"category", "type", "template", "wear", "shape", "colors", "display"});

  // Stays null unless the shape names a family of this category; the attachment check further down
  // is skipped in that case.
  const ShapeFamily* family = nullptr;
  if (const Json* shape = r.Object(doc, "", "shape", true)) {
    if (r.String(*shape, "shape: ", "family", d.family)) {
      family = FindShapeFamily(d.category, d.family);
      if (!family) r.Problem("shape: " + categoryName + " has no family " + Shown(d.family));
    }
    if (family) {
      if (family->wear != d.wear)
        r.Problem("shape: family " + Shown(d.family) + " is worn as " + std::string(ToString(family->wear)) +
                  ", not " + wearName);
      // This loop stands in for OnlyMembers, as the allowed names depend on the family.
      for (auto it = shape->begin(); it != shape->end(); ++it) {
        if (it.key() == "family") continue;
        auto parameter = std::find_if(family->parameters.begin(), family->parameters.end(),
                                      [&](const ShapeParameter& p) { return it.key() == p.name; });
        if (parameter == family->parameters.end()) {
          r.Problem("shape: family " + Shown(d.family) + " has no parameter " + Shown(it.key()));
          continue;
        }
        float v = 0;
        // A number out of range is pulled to the nearest limit without a problem: a crown with 12
        // points is read as one with 9.
        if (r.Number(*shape, "shape: ", parameter->name, v))
          d.params[parameter->name] = std::clamp(v, parameter->min, parameter->max);
      }
      // try_emplace adds only what is missing, so given values stay and a parsed description holds
      // a value for each of its family's parameters.
      for (const ShapeParameter& p : family->parameters) d.params.try_emplace(p.name, p.fallback);
      // Comparing the two conditions catches both mismatches: a None type with a real family, and
      // a real type with the family "none".
      if ((d.typeValue == 0) != (d.family == "none"))
        r.Problem("shape: family \"none\" is for the None type alone");
    }
  }

  if (const Json* colors = r.Object(doc, "", "colors", true)) {
    r.OnlyMembers(*colors, "colors: ", {"primary", "secondary", "accent"});
    // All three colours are required, since String treats a member as required unless told
    // otherwise. A bad one leaves the default in `out`.
    auto color = [&](const char* name, engine::Color& out) {
      std::string hex;
      if (!r.String(*colors, "colors: ", name, hex)) return;
      if (auto c = ColorFromHex(hex))
        out = *c;
      else
        r.Problem("colors: " + Shown(name) + " must be \"#RRGGBB\", not " + Shown(hex));
    };
    color("primary", d.colors.primary);
    color("secondary", d.colors.secondary);
    color("accent", d.colors.accent);
  }

  if (isItem) {
    // itemId and attach must be present, while typeGroup and hide may be left out and then keep
    // their defaults.
    r.Int(doc, "", "itemId", d.itemId);
    r.Int(doc, "", "typeGroup", d.typeGroup, false);
    if (const Json* attach = r.Object(doc, "", "attach", true)) {
      r.OnlyMembers(*attach, "attach: ", {"holder", "bone"});
      if (r.String(*attach, "attach: ", "holder", d.holder) && !d.holder.empty() && !IsKnownHolder(d.holder))
        r.Problem("attach: unknown holder " + Shown(d.holder));
      if (r.String(*attach, "attach: ", "bone", d.bone) && !IsFigureBoneName(d.bone))
        r.Problem("attach: unknown bone " + Shown(d.bone));
      // The description repeats what the family already fixes, and the two have to agree: a gown
      // needs holder "advancedDress" and an empty bone. The two name checks above still help when
      // the family itself was not found.
      if (family && (d.holder != family->holder || d.bone != family->bone))
        r.Problem("attach: family " + Shown(d.family) + " hangs on " + Shown(family->holder) + " / " +
                  Shown(family->bone));
    }
    if (const Json* hide = r.Object(doc, "", "hide", false)) {
      r.OnlyMembers(*hide, "hide: ", {"body", "upperArm", "lowerArm", "feet"});
      r.Bool(*hide, "hide: ", "body", d.hideBody);
      r.Bool(*hide, "hide: ", "upperArm", d.hideUpperArm);
      r.Bool(*hide, "hide: ", "lowerArm", d.hideLowerArm);
      r.Bool(*hide, "hide: ", "feet", d.hideFeet);
    }
  } else if (const Json* display = r.Object(doc, "", "display", true)) {
    r.OnlyMembers(*display, "display: ", {"stand", "fit"});
    if (r.String(*display, "display: ", "stand", d.display.stand) &&
        std::none_of(std::begin(kStands), std::end(kStands),
                     [&](const char* s) { return d.display.stand == s; }))
      r.Problem("display: unknown stand " + Shown(d.display.stand));
    // Unlike shape parameters, a fit out of range is refused and not pulled in: 0.6 is a problem,
    // 0.55 is accepted.
    if (r.Number(*display, "display: ", "fit", d.display.fit) &&
        !(d.display.fit >= 0.1f && d.display.fit <= 0.55f))
      r.Problem("display: \"fit\" must lie between 0.1 and 0.55 m");
  }

  if (!r.ok) return std::nullopt;
  return d;
}

// Builds the text by hand to keep member order and line layout fixed, and writes for each kind
// just the members the parser allows it. Nothing is checked here, and strings go out without
// escaping, so type, family, holder, bone and stand must be plain names without quotes or
// backslashes.
std::string WriteTemplateDescription(const TemplateDescription& d) {
  const bool isItem = d.kind == TemplateKind::Item;
  std::string out = "{\n";
  out += "  \"category\": " + Quoted(ToString(d.category)) + ",\n";
  out += "  \"type\": " + Quoted(d.type) + ",\n";
  out += std::string("  \"template\": ") + (isItem ? "\"item\"" : "\"deco\"") + ",\n";
  out += "  \"wear\": " + Quoted(ToString(d.wear)) + ",\n";
  if (isItem) {
    out += "  \"itemId\": " + std::to_string(d.itemId) + ",\n";
    out += "  \"typeGroup\": " + std::to_string(d.typeGroup) + ",\n";
    out += "  \"attach\": {\"holder\": " + Quoted(d.holder) + ", \"bone\": " + Quoted(d.bone) + "},\n";
    // A dress names all three of its parts; shoes name only the feet.
    std::string hide;
    // One set flag among the three writes them all, so a dress that hides only the body also
    // states false for both arm parts.
    if (d.hideBody || d.hideUpperArm || d.hideLowerArm)
      hide = std::string("\"body\": ") + (d.hideBody ? "true" : "false") +
             ", \"upperArm\": " + (d.hideUpperArm ? "true" : "false") +
             ", \"lowerArm\": " + (d.hideLowerArm ? "true" : "false");
    // The comma is needed only after the dress flags: feet alone give {"feet": true}. With no flag
    // set the member is left out, which the parser takes as all defaults.
    if (d.hideFeet) hide += std::string(hide.empty() ? "" : ", ") + "\"feet\": true";
    if (!hide.empty()) out += "  \"hide\": {" + hide + "},\n";
  }
  out += "  \"shape\": {\"family\": " + Quoted(d.family);
  // The family's own order reads better than the map's.
  if (const ShapeFamily* f = FindShapeFamily(d.category, d.family)) {
    // Only parameters the family lists are written; others in params are dropped, and a listed one
    // that params lacks is skipped, for the parser to fill with its fallback.
    for (const ShapeParameter& p : f->parameters)
      if (auto it = d.params.find(p.name); it != d.params.end())
        out += ", " + Quoted(p.name) + ": " + FormatNumber(it->second);
  } else {
    // With no family to go by, all stored values are written, so nothing is lost from the text.
    for (const auto& [name, value] : d.params) out += ", " + Quoted(name) + ": " + FormatNumber(value);
  }
  out += "},\n";
  out += "  \"colors\": {\"primary\": " + Quoted(ColorToHex(d.colors.primary)) +
         ", \"secondary\": " + Quoted(ColorToHex(d.colors.secondary)) +
         ", \"accent\": " + Quoted(ColorToHex(d.colors.accent)) + "}";
  // The colours end without a comma because they are an item's last member; JSON allows no
  // trailing comma, so the display brings its own.
  if (!isItem)
    out += ",\n  \"display\": {\"stand\": " + Quoted(d.display.stand) +
           ", \"fit\": " + FormatNumber(d.display.fit) + "}";
  out += "\n}\n";
  return out;
}
