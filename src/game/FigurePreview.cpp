#include "game/FigurePreview.h"

#include <array>
#include <memory>
#include <string>

#include "catalogue/StyleData.h"
#include "characters/CharacterFigure.h"
#include "characters/PlayerController.h"
#include "engine/Navigation.h"
#include "engine/Component.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Task.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace game {
namespace {

using engine::Color;
using engine::Vector3;

// Far from the store, so nothing of it is in the picture.
const Vector3 kStudio{400, 0, 400};

struct View {
  std::string_view name;
  float yaw;        // degrees the figure is turned away from facing the camera
  int styleId = -1;  // the player in this outfit; -1: the bare body of a display figure
};
// School Days (shirt, skirt, scarf, bow), Royal Gown (a dress), Star Gazer (a coat, tinted hair).
constexpr std::array<View, 8> kViews{{{"figure", 0},
                                      {"figure-q", -35},
                                      {"outfit1", 0, 2},
                                      {"outfit1-q", -35, 2},
                                      {"outfit2", 0, 13},
                                      {"outfit2-q", -35, 13},
                                      {"outfit3", 0, 11},
                                      {"outfit3-q", -35, 11}}};

const View* FindView(std::string_view name) {
  for (const View& v : kViews)
    if (v.name == name) return &v;
  return nullptr;
}

std::shared_ptr<engine::Material> Paint(const Color& c, float gloss = 0.15f) {
  auto m = std::make_shared<engine::Material>("Standard", "studio");
  m->SetColor(c);
  m->SetFloat("_Glossiness", gloss);
  return m;
}

engine::SceneObject* Piece(engine::Runtime& rt, const char* name, engine::Transform& under,
                           std::shared_ptr<engine::Mesh> mesh, const Color& c, const Vector3& at) {
  engine::SceneObject* o = rt.CreateObject(name, &under);
  o->transform().SetLocalPosition(at);
  o->AddComponent<engine::MeshRenderer>(std::move(mesh), Paint(c));
  return o;
}

// Keeps the screens' overlays off while the studio shows: they would cover the picture.
class StudioCover : public engine::Component {
 protected:
  void LateUpdate() override {
    for (engine::SceneObject* root : runtime().RootObjects())
      for (auto* canvas : root->GetComponentsInChildren<engine::ui::Canvas>(true))
        if (canvas->enabled() && canvas->renderMode == engine::ui::RenderMode::ScreenSpaceOverlay)
          canvas->SetEnabled(false);
  }
};

}  // namespace

bool IsFigurePreviewName(std::string_view name) { return FindView(name) != nullptr; }

void ShowFigurePreview(engine::Runtime& rt, engine::Component& owner, std::string_view name) {
  const View* view = FindView(name);
  if (!view) return;
  owner.gameObject()->AddComponent<StudioCover>();

  engine::SceneObject* studio = rt.CreateObject("FigureStudio");
  studio->transform().SetPosition(kStudio);
  engine::Transform& at = studio->transform();
  Piece(rt, "Floor", at, engine::MeshBuilder::Disc(3.2f, 0, 64), {0.96f, 0.90f, 0.92f, 1}, {0, 0, 0});
  Piece(rt, "Backdrop", at, engine::MeshBuilder::Quad({10, 6}), {0.99f, 0.83f, 0.88f, 1}, {0, 3, 2.6f});

  engine::SceneObject* key = rt.CreateObject("KeyLight", &at);
  key->transform().SetLocalEulerAngles({40, 30, 0});
  key->AddComponent<engine::Light>()->intensity = 1.05f;
  engine::SceneObject* fill = rt.CreateObject("FillLight", &at);
  fill->transform().SetLocalEulerAngles({20, -140, 0});
  auto* fillLight = fill->AddComponent<engine::Light>();
  fillLight->intensity = 0.35f;
  fillLight->color = {0.85f, 0.9f, 1, 1};

  engine::SceneObject* cam = rt.CreateObject("StudioCamera", &at);
  cam->transform().SetLocalPosition({0, 1.05f, -3.3f});
  cam->transform().LookAt(kStudio + Vector3{0, 0.86f, 0});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->fieldOfView = 34;
  camera->depth = 50;
  camera->backgroundColor = {0.99f, 0.86f, 0.9f, 1};

  const engine::Quaternion facing = engine::math::Euler(0, 180 + view->yaw, 0);
  PlayerController* player = PlayerController::ins();
  const StyleData* style =
      CustomStyleManager::ins() ? CustomStyleManager::ins()->GetStyleData(view->styleId) : nullptr;
  if (view->styleId >= 0 && player && style) {
    // The game's own player, walked into the studio and dressed the way the lobby dresses it.
    if (player->agent) player->agent->SetEnabled(false);
    player->isPerforming = true;
    player->transform().SetPosition(kStudio);
    player->transform().SetRotation(facing);
    if (player->model) player->model->transform().SetLocalRotation(engine::math::Identity());
    player->WearPlayerPreset(style);
    return;
  }
  FigureParts parts = BuildFigureBody(rt, {.kind = FigureKind::Display, .name = "Model", .parent = &at});
  parts.root->transform().SetLocalRotation(facing);
  parts.root->SetActive(true);
}

}  // namespace game
