// Item template descriptions: the small JSON files under content/templates/<folder>/ from which the
// display ("_deco") and wearable ("_item") templates of every item are built.
//
//   {"category": "Hat", "type": "HeadPhone3", "template": "item", "wear": "ModelType",
//    "itemId": 3, "typeGroup": 1,
//    "attach": {"holder": "hatHolder", "bone": "Head"},
//    "shape": {"family": "headphone", "cup": 0.05, "ears": 1},
//    "colors": {"primary": "#FF3366", "secondary": "#222222", "accent": "#FFFFFF"}}
//
// "template" is "item" or "deco". Items also carry "itemId", "typeGroup", "attach" and, for dresses,
// "hide": {"body", "upperArm", "lowerArm"} (booleans, false when left out), and shoes that hide the wearer's
// feet "hide": {"feet": true}. A deco carries "display":
// {"stand": "head" | "bust" | "torso" | "legs" | "plate" | "pedestal", "fit": metres}, the largest side the
// item and its mannequin are scaled down to together. A deco stores no attachment: its item is laid out
// on the bone its family hangs on, like the wearable's. "shape" names a family of its category (see ShapeFamilies()) and sets
// that family's numeric parameters; a parameter left out takes the family's default, one outside its
// range is clamped to it. The wear kind must be the family's.
//
// Parsing is strict, as for every authored file: an unknown member, a category, type, wear kind,
// family, parameter, holder or bone that names nothing, or a colour that is not "#RRGGBB" is an error,
// and every problem is reported.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "engine/Math.h"

enum class TemplateKind { Deco, Item };

struct ShapeParameter {
  const char* name;
  float min;
  float max;
  float fallback;
};

// One look of a category: how its meshes, textures and materials are made.
struct ShapeFamily {
  ItemType category;
  const char* name;
  WearType wear;
  const char* holder;  // the wearer's holder field; empty for material items
  const char* bone;    // the figure bone rigid models follow; empty for animated and material items
  const char* stand;   // the default display stand
  std::vector<ShapeParameter> parameters;
};

const std::vector<ShapeFamily>& ShapeFamilies();
const ShapeFamily* FindShapeFamily(ItemType category, std::string_view name);

struct TemplateColors {
  engine::Color primary = engine::Color::White();
  engine::Color secondary = engine::Color::White();
  engine::Color accent = engine::Color::White();
};

struct TemplateDisplay {
  std::string stand = "plate";
  float fit = 0.5f;
};

struct TemplateDescription {
  ItemType category = ItemType::Hat;
  std::string type;   // the member name of the category's enumeration
  int typeValue = 0;  // its value, set by the parser and by MakeDescription
  TemplateKind kind = TemplateKind::Item;
  WearType wear = WearType::ModelType;
  int itemId = 0;
  int typeGroup = 0;
  std::string holder;
  std::string bone;
  bool hideBody = false;
  bool hideUpperArm = false;
  bool hideLowerArm = false;
  bool hideFeet = false;
  std::string family;
  std::map<std::string, float> params;  // every parameter of the family after parsing
  TemplateColors colors;
  TemplateDisplay display;

  // The family's parameter, clamped to its range; the default when unset.
  float Param(std::string_view name) const;
};

// Every problem goes to `errors`; nothing is returned when there is any.
std::optional<TemplateDescription> ParseTemplateDescription(std::string_view text,
                                                            std::vector<std::string>& errors);
// The stored form, one member per line, ending with a newline. Parses back to the same description.
std::string WriteTemplateDescription(const TemplateDescription& description);

// "#RRGGBB" (alpha is not stored).
std::string ColorToHex(const engine::Color& color);
std::optional<engine::Color> ColorFromHex(std::string_view text);

// Names of the wearer's holders a template may name, and whether `bone` is a figure bone (or empty).
bool IsKnownHolder(std::string_view holder);
bool IsFigureBoneName(std::string_view bone);
