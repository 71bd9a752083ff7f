// A packaged display template drawn as a shelf shows it: the item must stand out at a size a shopper
// reads, on its mannequin, not as a speck on the plate under a mannequin floating in the air.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "catalogue/ItemCategories.h"
#include "catalogue/ItemTemplates.h"
#include "catalogue/TemplateDescription.h"
#include "engine/Json.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

using namespace engine;
using sdltest::At;
using sdltest::Near;
using sdltest::Rgb;

namespace {

// The stand's own pieces (TemplateGeometry's mannequins and base); everything else is the item.
const std::set<std::string> kMannequin{"Head", "Face", "Neck", "Torso", "Arm", "Hips", "Leg", "Stem"};
const std::set<std::string> kBase{"Plate", "Pole"};
enum class Piece { Item, Mannequin, Base };

Piece PieceOf(const MeshRenderer& r) {
  const std::string& name = r.gameObject()->name;
  return kMannequin.count(name) ? Piece::Mannequin : kBase.count(name) ? Piece::Base : Piece::Item;
}

// The box of pixels that are not the background, rows from the top.
struct Box {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
  int width() const { return empty() ? 0 : x1 - x0 + 1; }
  int height() const { return empty() ? 0 : y1 - y0 + 1; }
  int area() const { return width() * height(); }
};
Box Drawn(const RgbaImage& img, const Rgb& background) {
  Box b;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (!Near(At(img, x, y), background, 10)) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}
int OverlapArea(const Box& a, const Box& b) {
  const int w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) + 1;
  const int h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0) + 1;
  return w > 0 && h > 0 ? w * h : 0;
}
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
}

class SdlDisplayStand : public sdltest::WindowTest {};

}  // namespace

// One display of each mannequin: a cap on a head, a vest on a bust, a skirt on legs.
TEST_F(SdlDisplayStand, TheItemShowsOnItsMannequinAtAReadableSize) {
  OPEN_WINDOW_OR_SKIP({.width = 240, .height = 320, .vsync = false});
  const Rgb background{0, 255, 0};
  // The shelf slot a display fits (0.55 m at most) fills the picture's height, seen from the front.
  SceneObject* cam = rt.CreateObject("Camera");
  cam->transform().SetPosition({0, 0.32f, 2});
  cam->transform().LookAt({0, 0.32f, 0});
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 0.33f;
  camera->backgroundColor = {0, 1, 0, 1};
  SceneObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({30, 180, 0});  // onto the display's front, where the shopper is
  sun->AddComponent<Light>(LightType::Directional);

  struct Case {
    ItemType category;
    const char* type;
  };
  for (const Case& c :
       {Case{ItemType::Hat, "Hat1"}, Case{ItemType::Shirt, "Coat11"}, Case{ItemType::Skirt, "Skirt10"}}) {
    SCOPED_TRACE(c.type);
    std::string error;
    auto text = ReadFile(
        std::string(RUNWAY_CONTENT_DIR) + "/" + TemplateKey(c.category, c.type, TemplatePart::Deco) + ".json",
        &error);
    ASSERT_TRUE(text) << error;
    std::vector<std::string> problems;
    auto description = ParseTemplateDescription(*text, problems);
    ASSERT_TRUE(description) << (problems.empty() ? "" : problems.front());
    SceneObject* made = BuildItemTemplate(rt, *description);
    ASSERT_NE(made, nullptr);
    SceneObject* shown = rt.Instantiate(*made);
    auto renderers = shown->GetComponentsInChildren<MeshRenderer>(true);
    // Each piece alone, so that its box is its own.
    auto only = [&](Piece piece) {
      for (MeshRenderer* r : renderers) r->SetEnabled(PieceOf(*r) == piece);
      rt.Frame(1.0f / 60);
      return Drawn(backend->Capture(), background);
    };
    const Box item = only(Piece::Item), mannequin = only(Piece::Mannequin);
    ASSERT_FALSE(item.empty()) << "the item is not on screen";
    ASSERT_FALSE(mannequin.empty()) << "the mannequin is not on screen";
    EXPECT_GE(std::max(item.width(), item.height()), 320 / 5)
        << "the item is a speck: " << item << " in a picture of 240 x 320";
    EXPECT_GE(OverlapArea(item, mannequin), item.area() / 4)
        << "the item " << item << " is not on its mannequin " << mannequin;
    rt.Destroy(shown);
    rt.Destroy(made);
    rt.Frame(1.0f / 60);
  }
}
