#include "game/FigurePreview.h"

#include <array>
#include <memory>
#include <string>

#include "catalogue/Item.h"
#include "catalogue/StyleData.h"
#include "characters/CharacterFigure.h"
#include "characters/EffectTemplates.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Task.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "world/CameraController.h"
#include "world/MapManager.h"

namespace game {
namespace {

using engine::Color;
using engine::Vector3;

// Far from the store, so nothing of it is in the picture.
const Vector3 kStudio{400, 0, 400};

struct View {
  std::string_view name;
  float yaw;                   // degrees the figure is turned away from facing the camera
  int styleId = -1;            // the player in this outfit; -1: the bare body of a display figure
  int effect = -1;             // and wearing this effect (index into EffectTemplateKeys)
  std::string_view pose = {};  // a state the figure plays once dressed
};
// School Days (shirt, skirt, scarf, bow), Royal Gown (a dress), Track Day (trousers, the darkest skin).
constexpr std::array<View, 20> kViews{{{"figure", 0},
                                       {"figure-q", -35},
                                       {"outfit1", 0, 2},
                                       {"outfit1-q", -35, 2},
                                       {"outfit2", 0, 13},
                                       {"outfit2-q", -35, 13},
                                       {"outfit3", 0, 24},
                                       {"outfit3-q", -35, 24},
                                       {"effect1", 0, 2, 0},
                                       {"effect2", 0, 2, 1},
                                       {"effect3", 0, 2, 2},
                                       {"effect4", 180, 2, 3},
                                       {"effect5", 0, 2, 4},
                                       {"effect6", 0, 2, 5},
                                       {"effect7", 0, 2, 6},
                                       {"dance", -20, 13, -1, "Dance"},
                                       {"cheer", -20, 2, -1, "Cheer"},
                                       {"walk", -70, 24, -1, "Walk"},
                                       {"cast", 0},
                                       {"shopping", 0}}};

constexpr float kDressSeconds = 1.5f;

const View* FindView(std::string_view name) {
  for (const View& v : kViews)
    if (v.name == name) return &v;
  return nullptr;
}

std::shared_ptr<engine::Material> Paint(const Color& c, float gloss = 0.15f) {
  auto m = std::make_shared<engine::Material>("Standard", "studio");
  m->SetColor(c);
  m->SetFloat("_Glossiness", gloss);
  m->SetSurfaceLook();  // the studio's floor and backdrop
  return m;
}

engine::SceneObject* Piece(engine::Runtime& rt, const char* name, engine::Transform& under,
                           std::shared_ptr<engine::Mesh> mesh, const Color& c, const Vector3& at) {
  engine::SceneObject* o = rt.CreateObject(name, &under);
  o->transform().SetLocalPosition(at);
  o->AddComponent<engine::MeshRenderer>(std::move(mesh), Paint(c));
  return o;
}

// Keeps the screens' overlays off while the studio shows: they would cover the picture. Once the
// figure is dressed it starts the view's pose on the body and its garments together.
class StudioCover : public engine::Component {
 public:
  engine::Handle<PlayerController> figure;
  std::string pose;

 protected:
  void Update() override {
    if (pose.empty() || !figure || (waited_ += runtime().time.unscaledDeltaTime) < kDressSeconds) return;
    if (pose == "Walk") {
      figure->RefreshAnim(engine::StandardAnimations::kMove);
      if (figure->anim) figure->anim->SetFloat(engine::StandardAnimations::kSpeed, 1);
      for (auto* garment : {&figure->itemDress, &figure->itemAdvancedShirt, &figure->itemAdvancedSkirt,
                            &figure->itemAdvancedShoe, &figure->itemAdvancedScarf})
        if (Item* item = garment->get()) item->speed = 1;
    } else {
      figure->RefreshAnim(pose);
    }
    pose.clear();
  }
  void LateUpdate() override {
    for (engine::SceneObject* root : runtime().RootObjects())
      for (auto* canvas : root->GetComponentsInChildren<engine::ui::Canvas>(true))
        if (canvas->enabled() && canvas->renderMode == engine::ui::RenderMode::ScreenSpaceOverlay)
          canvas->SetEnabled(false);
    // The first run's language screen holds the game still; the studio's figure moves.
    runtime().time.timeScale = 1;
  }

 private:
  float waited_ = 0;
};

// The six contestants side by side: the player in the default outfit and the five opponents as the
// level set-up dresses them, with their names and titles.
void LineUp(engine::Runtime& rt, engine::Transform& studio, engine::Camera& camera) {
  camera.transform().SetLocalPosition({0, 1.9f, -9.6f});
  camera.transform().LookAt(kStudio + Vector3{0, 1.0f, 0.3f});
  std::vector<Character*> six;
  if (PlayerController* player = PlayerController::ins()) {
    if (player->agent) player->agent->SetEnabled(false);
    player->isPerforming = true;
    if (CustomStyleManager* styles = CustomStyleManager::ins())
      player->WearPlayerPreset(styles->GetStyleData(0));
    six.push_back(player);
  }
  if (EnemyManager* enemies = EnemyManager::ins()) {
    enemies->SetupEnemy();
    for (const auto& e : enemies->enemyList)
      if (Enemy* enemy = e.get()) {
        enemy->isActive = false;
        if (enemy->agent) enemy->agent->SetEnabled(false);
        six.push_back(enemy);
      }
  }
  // Two rows of three, the back row between the front one's gaps.
  for (size_t i = 0; i < six.size(); ++i) {
    engine::Transform& t = six[i]->transform();
    const bool back = i >= 3;
    const float x = (static_cast<float>(i % 3) - 1) * 0.95f + (back ? 0.24f : -0.24f);
    t.SetPosition(studio.position() + Vector3{x, 0, back ? 1.1f : -0.3f});
    t.SetRotation(engine::math::Euler(0, 180, 0));
  }
}

}  // namespace

bool IsFigurePreviewName(std::string_view name) { return FindView(name) != nullptr; }

// The store filled for the level, the opponents sent shopping and the player a few steps in; the
// rig's camera looks down on the hall.
engine::Task Shopping(engine::Runtime& rt) {
  MapManager* map = MapManager::ins();
  CameraController* rig = CameraController::ins();
  EnemyManager* enemies = EnemyManager::ins();
  PlayerController* player = PlayerController::ins();
  if (!map || !rig || !rig->camHolder || !rig->cam || !enemies || !player || !map->shopZone) {
    engine::Log::Error("Preview: the game scene has no store and cast to show");
    co_return;
  }
  map->shopZone->SetActive(true);
  map->Setup();
  const float until = rt.time.unscaledTime + 20.f;
  co_await engine::WaitUntil([&] { return !map->IsSettingUp() || rt.time.unscaledTime > until; });
  enemies->SetupEnemy();
  player->ResetPlayer();
  co_await engine::WaitForSecondsRealtime(1);
  if (player->agent) player->agent->Warp({1.2f, 0, 1.5f});
  enemies->ActivateEnemy();
  co_await engine::WaitForSecondsRealtime(8);
  engine::Transform& holder = rig->camHolder->transform();
  holder.SetParent(nullptr);
  // The hall is wider than a phone held upright sees: the whole of it from high over its middle.
  holder.SetPosition({0, 0, 2});
  holder.SetEulerAngles({0, 0, 0});
  rig->cam->transform().SetLocalPosition({0, 17, -9});
  rig->cam->transform().SetLocalEulerAngles({52, 0, 0});
  rig->cam->fieldOfView = 80;
}

engine::Task ShowFigurePreview(engine::Runtime& rt, engine::Component& owner, std::string name) {
  const View* view = FindView(name);
  if (!view) co_return;
  owner.gameObject()->AddComponent<StudioCover>();
  if (name == "shopping") {
    co_await Shopping(rt);
    co_return;
  }

  engine::SceneObject* studio = rt.CreateObject("FigureStudio");
  studio->transform().SetPosition(kStudio);
  engine::Transform& at = studio->transform();
  Piece(rt, "Floor", at, engine::MeshBuilder::Disc(3.2f, 0, 64), {0.96f, 0.90f, 0.92f, 1}, {0, 0, 0});
  Piece(rt, "Backdrop", at, engine::MeshBuilder::Quad({10, 6}), {0.99f, 0.83f, 0.88f, 1}, {0, 3, 2.6f});

  // The store's own lights light the studio too, so the figures look as they do in the game; a scene
  // without any gets a key and a fill light.
  if (!rt.FindObjectOfType<engine::Light>()) {
    engine::SceneObject* key = rt.CreateObject("KeyLight", &at);
    key->transform().SetLocalEulerAngles({40, 30, 0});
    key->AddComponent<engine::Light>()->intensity = 1.05f;
    engine::SceneObject* fill = rt.CreateObject("FillLight", &at);
    fill->transform().SetLocalEulerAngles({20, -140, 0});
    auto* fillLight = fill->AddComponent<engine::Light>();
    fillLight->intensity = 0.35f;
    fillLight->color = {0.85f, 0.9f, 1, 1};
  }

  engine::SceneObject* cam = rt.CreateObject("StudioCamera", &at);
  cam->transform().SetLocalPosition({0, 1.05f, view->pose.empty() ? -3.3f : -4.4f});
  cam->transform().LookAt(kStudio + Vector3{0, 0.86f, 0});
  // The main camera, so that names and labels turn to it as they do to the game's.
  cam->tag = "MainCamera";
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
    if (!view->pose.empty()) {
      auto* cover = owner.gameObject()->GetComponent<StudioCover>();
      cover->figure = player;
      cover->pose = std::string(view->pose);
    }
    if (view->effect >= 0) player->WearEffect(EffectTemplate(rt, EffectTemplateKeys()[view->effect]));
    co_return;
  }
  if (view->name == "cast") {
    LineUp(rt, at, *camera);
    co_return;
  }
  FigureParts parts = BuildFigureBody(rt, {.kind = FigureKind::Display, .name = "Model", .parent = &at});
  parts.root->transform().SetLocalRotation(facing);
  parts.root->SetActive(true);
}

}  // namespace game
