/*
 * Builds a complete item description from nothing but a category, a type value and a template
 * kind. The type's name is split into a stem and a trailing number, which together select a shape
 * family; that family's parameter ranges are then filled from a seeded generator, adjusted by name
 * or family, and followed by colours. One Dice is shared by the parameters and the colours, so the
 * number and order of draws is part of the result: adding a parameter to a family also changes the
 * colours of its items.
 */
#include "catalogue/TemplateDesigns.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/ItemTypes.h"

namespace {

using engine::Color;

// splitmix64: a fixed, portable sequence, so the designs never depend on the standard library.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 24 bits divided by 2^24 fit a float exactly, so the result lies from 0 up to but not
  // including 1.
  float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24); }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  // Gives 0 to count - 1; count must be positive, since it is the divisor.
  int Pick(int count) { return static_cast<int>(Next() % static_cast<uint64_t>(count)); }

 private:
  uint64_t state_;
};

Color Hsv(float h, float s, float v) {
  h = h - std::floor(h);
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h * 6, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h * 6) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return {r + m, g + m, b + m, 1};
}

// Text that does not parse turns white instead of failing, so a mistyped palette entry shows up
// only as a white colour.
Color Hex(const char* text) { return ColorFromHex(text).value_or(Color::White()); }

// Splits "HeadPhone12" into "HeadPhone" and 12.
std::pair<std::string, int> SplitName(std::string_view name) {
  // Only trailing digits are taken; a name without any keeps its whole text as the stem and gets
  // number 0.
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  int number = 0;
  for (size_t i = digits; i < name.size(); ++i) number = number * 10 + (name[i] - '0');
  return {std::string(name.substr(0, digits)), number};
}

const char* FamilyFor(ItemType category, const std::string& stem, int n) {
  // Numbers count from 1, so 1 takes the first name and 9 in a list of eight wraps back to it; 0
  // is treated as 1. The returned pointers are to string literals and outlive the list.
  auto cycle = [n](std::initializer_list<const char*> names) {
    return names.begin()[static_cast<size_t>(std::max(n - 1, 0)) % names.size()];
  };
  switch (category) {
    case ItemType::Hat:
      if (stem == "HeadPhone") return "headphone";
      if (stem == "Band") return "band";
      if (stem == "Bow") return "bow";
      return cycle({"cap", "tophat", "beret", "sunhat", "beanie", "witch", "crown", "cowboy"});
    case ItemType::Shirt:
      if (stem == "Coat") return cycle({"coat", "vest", "cape"});
      return "print";
    case ItemType::Skirt:
      if (stem == "Skirt") return n % 3 == 0 ? "flowing" : "skirt";
      return "print";
    case ItemType::Shoe: return cycle({"sneaker", "boot", "heel", "sandal", "slipper"});
    case ItemType::Emotion: return "face";
    case ItemType::Hair:
      return cycle({"bob", "ponytail", "bun", "twintails", "long", "spiky", "afro", "pixie"});
    case ItemType::FullDress: return cycle({"gown", "cocktail", "ballgown", "mermaid"});
    case ItemType::Glass: return cycle({"round", "square", "heart", "star", "cateye"});
    case ItemType::Bag: return cycle({"handbag", "tote", "purse", "bucket", "heartbag"});
    case ItemType::Wing: return cycle({"butterfly", "angel", "bat", "fairy"});
    case ItemType::Neck:
      if (stem == "Scarf") return n % 3 == 0 ? "longscarf" : "scarf";
      return cycle({"necklace", "beads", "choker"});
  }
  return "";
}

// The palette lengths are repeated as plain moduli in PickColors, so an entry added here stays
// unused until the modulus there grows too.
const Color kBeach[] = {Hex("#00C2D1"), Hex("#FF6F61"), Hex("#FFD23F"), Hex("#FF3F8E"),
                        Hex("#7BE0AD"), Hex("#FF9F1C"), Hex("#3A86FF"), Hex("#C86BFA")};
const Color kWinter[] = {Hex("#1F2A44"), Hex("#7A1F2B"), Hex("#2F4F3A"), Hex("#B08A5A"),
                         Hex("#3C3C44"), Hex("#E8E1D3"), Hex("#8FB3D9"), Hex("#5B3A29")};
const Color kHair[] = {Hex("#1C1412"), Hex("#3B2418"), Hex("#6A4026"), Hex("#8E4B2A"),
                       Hex("#B5562C"), Hex("#D9A441"), Hex("#EDD9A3"), Hex("#D7D7DC"),
                       Hex("#F28DB2"), Hex("#6FA8F5"), Hex("#9B6FE0"), Hex("#7FD6C2")};
// Order matters: coats draw on the first three entries and hair on the first four, while the last
// is reached only through Pick(5).
const Color kMetals[] = {Hex("#E5C15A"), Hex("#D8D8E0"), Hex("#E8A07A"), Hex("#FFFFFF"), Hex("#202024")};

Color Jitter(Color c, float amount, Dice& dice) {
  auto j = [&](float v) { return std::clamp(v + dice.Range(-amount, amount), 0.0f, 1.0f); };
  return {j(c.r), j(c.g), j(c.b), 1};
}

TemplateColors PickColors(ItemType category, const std::string& stem, int value, Dice& dice) {
  // A golden-ratio walk spreads the hues of a category evenly, whatever its size.
  const float hue =
      std::fmod(0.13f * static_cast<float>(category) + 0.6180339f * static_cast<float>(value), 1.0f);
  // Stems are tested before categories, so swim shirts and swim skirts share the beach palette.
  TemplateColors c;
  if (stem == "Swim") {
    c.primary = Jitter(kBeach[value % 8], 0.06f, dice);
    c.secondary = Jitter(kBeach[(value * 3 + 2) % 8], 0.06f, dice);
    c.accent = Hex("#FFFFFF");
  } else if (stem == "Coat") {
    c.primary = Jitter(kWinter[value % 8], 0.05f, dice);
    // The two indices differ by value * 4 + 3, which is odd and so never a multiple of 8: the two
    // colours always start from different entries. Value 1 takes entries 1 and 0.
    c.secondary = Jitter(kWinter[(value * 5 + 3) % 8], 0.05f, dice);
    c.accent = kMetals[value % 3];
  } else if (category == ItemType::Hair) {
    c.primary = Jitter(kHair[value % 12], 0.05f, dice);
    c.secondary = Hsv(hue, 0.7f, 0.9f);
    c.accent = kMetals[value % 4];
  } else if (category == ItemType::Emotion) {
    c.primary = Hsv(hue, dice.Range(0.4f, 0.8f), dice.Range(0.25f, 0.55f));  // eyes
    c.secondary =
        Hsv(0.98f + dice.Range(-0.03f, 0.03f), dice.Range(0.55f, 0.8f), dice.Range(0.55f, 0.8f));  // mouth
    c.accent = Hsv(0.97f, dice.Range(0.3f, 0.5f), 1.0f);                                           // blush
  } else {
    c.primary = Hsv(hue, dice.Range(0.45f, 0.85f), dice.Range(0.6f, 0.95f));
    // Either the opposite hue or a close neighbour; the sum may leave 0 to 1, which Hsv wraps.
    float second = dice.Unit() < 0.5f ? hue + 0.5f : hue + dice.Range(-0.1f, 0.1f);
    c.secondary = Hsv(second, dice.Range(0.3f, 0.8f), dice.Range(0.35f, 0.95f));
    c.accent = dice.Unit() < 0.5f ? kMetals[dice.Pick(5)] : Hsv(hue + 0.33f, 0.8f, 0.95f);
  }
  return c;
}

}  // namespace

// A category whose enum value is 0 gives 1003 for type 3. Ids stay distinct between categories as
// long as type values are below 1000.
int DefaultItemId(ItemType category, int typeValue) {
  return (static_cast<int>(category) + 1) * 1000 + typeValue;
}

int DefaultTypeGroup(ItemType category, int typeValue) {
  auto name = TypeNameInCategory(category, typeValue);
  if (!name || typeValue == 0) return 0;
  std::string stem = SplitName(*name).first;
  if (category == ItemType::Hat) return stem == "HeadPhone" ? 1 : stem == "Bow" ? 3 : 2;
  if (category == ItemType::Neck) return stem == "Scarf" ? 2 : 1;
  return 0;
}

TemplateDescription DesignTemplate(ItemType category, int typeValue, TemplateKind kind) {
  TemplateDescription d;
  d.category = category;
  d.kind = kind;
  auto name = TypeNameInCategory(category, typeValue);
  if (!name) return d;
  d.type = std::string(*name);
  d.typeValue = typeValue;
  auto [stem, number] = SplitName(d.type);
  const ShapeFamily* family =
      FindShapeFamily(category, typeValue == 0 ? "none" : FamilyFor(category, stem, number));
  // The type and its value are already set here, but the family, item id and parameters keep their
  // defaults.
  if (!family) return d;
  d.family = family->name;
  d.wear = family->wear;
  d.holder = family->holder;
  d.bone = family->bone;
  d.itemId = DefaultItemId(category, typeValue);
  d.typeGroup = DefaultTypeGroup(category, typeValue);

  // The category fills the upper half and the value the lower, so each pair has its own seed. The
  // kind is left out on purpose of matching: an item and its deco get the same shape and colours.
  Dice dice(0x52554E57ull * 1315423911ull ^ (static_cast<uint64_t>(category) << 32) ^
            static_cast<uint64_t>(typeValue));
  for (const ShapeParameter& p : family->parameters) {
    // Drawn for every parameter, even one overwritten below, which keeps later draws in step. With
    // a range of 0 to 3, 2.6 is stored as 3; a range of 0 to 1 also counts as whole and yields 0
    // or 1; in 0.02 to 0.08, 0.04567 becomes 0.046.
    float v = dice.Range(p.min, p.max);
    // Parameters spanning whole numbers are choices (a style, a count): store them as whole numbers.
    if (std::floor(p.min) == p.min && std::floor(p.max) == p.max && p.max - p.min >= 1)
      v = std::round(v);
    else
      v = std::round(v * 1000) / 1000;  // millimetres are fine enough, and read better
    d.params[p.name] = v;
  }
  // Themed touches the names allow.
  if (category == ItemType::Shirt && stem == "Swim")
    d.params["pattern"] = static_cast<float>(number % 4 == 0 ? 1 : number % 6);
  // Trouser1, Trouser5, Trouser9 and so on replace the pattern they drew.
  if (category == ItemType::Skirt && stem == "Trouser" && number % 4 == 1) d.params["pattern"] = 10;  // denim
  // Leaves before the colours are picked, so they stay white and the display keeps its default
  // fit.
  if (typeValue == 0) {
    d.display.stand = family->stand;
    return d;
  }
  if (category == ItemType::Emotion && stem == "EmotionBase") {
    for (auto& [key, value] : d.params) value = 0;
    // Has to follow the loop, which zeroes the size as well.
    d.params["size"] = 1;
  }
  if (category == ItemType::Emotion && stem == "Emotion") {
    // Step through the eye and mouth styles so neighbouring emotions differ in expression.
    d.params["eyes"] = static_cast<float>(number % 10);
    // Numbers 1 to 6 give mouths 1, 3, 4, 6, 7 and 1, while the eyes run through 1 to 6.
    d.params["mouth"] = static_cast<float>((number / 2 + number) % 8);
  }
  if (category == ItemType::FullDress) {
    // 0 hides the body alone, 1 the upper arms too, and 2 the lower arms as well.
    int sleeves = static_cast<int>(d.params["sleeves"]);
    d.hideBody = true;
    d.hideUpperArm = sleeves == 1 || sleeves == 2;
    d.hideLowerArm = sleeves == 2;
    if (d.family == "cocktail") d.params["length"] = std::min(d.params["length"], 0.4f);
    // Gowns and mermaids reach the ankles, as their icons draw them; the fishtail flares there.
    if (d.family == "ballgown" || d.family == "gown" || d.family == "mermaid")
      d.params["length"] = std::max(d.params["length"], 0.7f);
  }
  // Pumps, trainers and slippers are shells round a last of their own, up round the ankle: a pump's
  // sole rises to its heel seat, and the flat foot of the body would show under it or through their toes.
  if (category == ItemType::Shoe && (d.family == "heel" || d.family == "sneaker" || d.family == "slipper"))
    d.hideFeet = true;
  // Comes after the parameter loop because it continues the same dice sequence.
  d.colors = PickColors(category, stem, typeValue, dice);

  d.display.stand = family->stand;
  // The pedestal's pole adds 0.1 in height, so 0.4 on a pole and 0.5 on the bare plate reach the
  // same top at most.
  d.display.fit = d.display.stand == "pedestal" ? 0.4f : 0.5f;
  return d;
}
