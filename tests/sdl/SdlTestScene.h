// The small scene the renderer is checked on: two lit meshes, a floor ring cut to 90 degrees, a
// character-preview camera drawing into a render texture shown by a UI image, and UI text in English
// and Vietnamese over filled, faded and clipped images.
#pragma once

#include <memory>

#include "engine/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace sdltest {

struct TestScene {
  engine::Camera* camera = nullptr;
  engine::Vector3 cube{-1.6f, 0.5f, 0.3f};  // a unit box
  engine::Vector3 sphere{1.6f, 0.6f, 0.3f};
  engine::Vector3 ring{0, 0.02f, -1.4f};  // outer radius 1, inner 0.7
  engine::Color background{0.12f, 0.14f, 0.22f, 1};
  engine::ui::Canvas* canvas = nullptr;
  engine::ui::Text* english = nullptr;
  engine::ui::Text* vietnamese = nullptr;
  engine::ui::Image* preview = nullptr;  // shows the render texture: a green box on black
  engine::ui::Image* fill = nullptr;     // radial 360, a quarter filled, white
  engine::ui::Image* faded = nullptr;    // white under a canvas group of alpha 0.5
  engine::ui::Image* clipped = nullptr;  // red, twice as wide as the mask it is in
  engine::ui::RectTransform* mask = nullptr;
};

inline std::shared_ptr<engine::Material> Colored(const char* shader, engine::Color c) {
  auto m = std::make_shared<engine::Material>(shader);
  m->SetColor(c);
  return m;
}

inline TestScene BuildTestScene(engine::Runtime& rt) {
  using namespace engine;
  TestScene s;
  SceneObject* cam = rt.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 4.5f, -7});
  cam->transform().LookAt({0, 0.3f, -0.4f});
  s.camera = cam->AddComponent<Camera>();
  s.camera->backgroundColor = s.background;
  s.camera->cullingMask = ~(1u << 8);

  SceneObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({90, 0, 0});  // straight down: tops lit, sides ambient only
  sun->AddComponent<Light>(LightType::Directional);

  SceneObject* cube = rt.CreateObject("Cube");
  cube->transform().SetPosition(s.cube);
  cube->AddComponent<MeshRenderer>(MeshBuilder::Box(), Colored("Standard", {0.9f, 0.1f, 0.1f, 1}));
  SceneObject* sphere = rt.CreateObject("Sphere");
  sphere->transform().SetPosition(s.sphere);
  sphere->AddComponent<MeshRenderer>(MeshBuilder::Sphere(0.6f),
                                     Colored("Standard", {0.15f, 0.35f, 0.95f, 1}));
  SceneObject* ring = rt.CreateObject("Ring");
  ring->transform().SetPosition(s.ring);
  auto ringMaterial = Colored("Ring", {1, 0.85f, 0, 1});
  ringMaterial->SetFloat("_Arc2", 90);
  ring->AddComponent<MeshRenderer>(MeshBuilder::Disc(1.0f, 0.7f, 64), ringMaterial);

  // The preview: its own layer, its own camera, far from the rest.
  auto target = RenderTexture::Create("Preview", 128, 128);
  SceneObject* model = rt.CreateObject("PreviewModel");
  model->layer = 8;
  model->transform().SetPosition({100, 0, 0});
  model->AddComponent<MeshRenderer>(MeshBuilder::Box({1.5f, 1.5f, 1.5f}),
                                    Colored("Unlit", {0.1f, 0.9f, 0.2f, 1}));
  SceneObject* previewCam = rt.CreateObject("PreviewCamera");
  previewCam->transform().SetPosition({100, 0, -3});
  auto* pc = previewCam->AddComponent<Camera>();
  pc->targetTexture = target;
  pc->cullingMask = 1u << 8;
  pc->backgroundColor = Color::Black();

  using namespace engine::ui;
  s.canvas = CreateCanvas(rt, "Canvas");
  RectTransform& root = *CanvasRect(*s.canvas);
  const Vector2 top{0.5f, 1};
  s.english = CreateText(
      "English", root, "Hello, runway!",
      {.position = {0, -60}, .size = {1000, 120}, .anchorMin = top, .anchorMax = top, .pivot = top}, 80);
  s.vietnamese = CreateText(
      "Vietnamese", root, "Tiếng Việt",
      {.position = {0, -200}, .size = {1000, 120}, .anchorMin = top, .anchorMax = top, .pivot = top}, 96);
  s.english->alignment = s.vietnamese->alignment = TextAnchor::UpperCenter;

  const Vector2 bottomLeft{0, 0};
  Place low{.position = {60, 60},
            .size = {260, 260},
            .anchorMin = bottomLeft,
            .anchorMax = bottomLeft,
            .pivot = bottomLeft};
  s.preview = CreateImage("Preview", root, low);
  s.preview->sprite = Sprite::FromTexture(target);

  low.position = {400, 60};
  s.fill = CreateImage("Fill", root, low);
  s.fill->type = Image::Type::Filled;
  s.fill->fillMethod = Image::FillMethod::Radial360;
  s.fill->fillOrigin = Image::Top360;
  s.fill->SetFillAmount(0.25f);

  low.position = {740, 60};
  RectTransform* group = CreateRect("Group", root, low);
  group->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  s.faded = CreateImage("Faded", *group, {.size = {260, 260}});

  low.position = {60, 380};
  low.size = {260, 120};
  s.mask = CreateRect("Mask", root, low);
  s.mask->gameObject()->AddComponent<RectMask2D>();
  s.clipped =
      CreateImage("Clipped", *s.mask,
                  {.size = {520, 120}, .anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .pivot = {0, 0.5f}},
                  {0.9f, 0.1f, 0.1f, 1});
  return s;
}

}  // namespace sdltest
