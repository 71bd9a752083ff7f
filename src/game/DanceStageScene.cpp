/*
 * Builds a small dance stage in code: floor, backdrop, light, camera, a preview figure that wears
 * garments, three dancers behind it, a manager with music and a timeline, and a button panel.
 * BuildDanceStage sets up the figure first, then fills the manager while its object is inactive
 * and wakes it, and last wires the panel to both. The garments are requested at the end and arrive
 * through callbacks, each of which hangs a copy on the preview figure. Later code reaches the
 * figure and the manager through handles, tested before use where a callback may outlast its
 * target.
 */
#include "game/DanceStageScene.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <memory>

#include "catalogue/Item.h"
#include "catalogue/ItemCategories.h"
#include "catalogue/ItemTemplates.h"
#include "characters/DanceStage.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Audio.h"
#include "engine/Figure.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/SoundClips.h"
#include "engine/Timeline.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiBuilder.h"

namespace game {
namespace {

using engine::Color;
using engine::Vector3;
namespace ui = engine::ui;

// Each call makes a material of its own, so setting the colour of one object leaves the others as
// they are.
std::shared_ptr<engine::Material> Paint(const Color& c) {
  auto m = std::make_shared<engine::Material>("Standard", "dance stage");
  m->SetColor(c);
  return m;
}

// The turn that takes +y onto `dir`.
engine::Quaternion UpTo(const Vector3& dir) {
  // `dir` must not be zero, since it is normalized; BuildBody skips very short segments before it
  // calls this.
  Vector3 d = glm::normalize(dir);
  float cosine = glm::dot(engine::math::Up, d);
  // Near the vertical the cross product below shrinks to zero and cannot be normalized, so both
  // ends are answered directly: no turn for up, a half turn about the right axis for down. The
  // limit 0.9999 is about 0.8 degrees.
  if (cosine > 0.9999f) return engine::math::Identity();
  if (cosine < -0.9999f) return engine::math::AngleAxis(180, engine::math::Right);
  // For `dir` = +x the cosine is 0, so the angle is 90 degrees, and the axis is (0, 0, -1), which
  // carries +y onto +x.
  Vector3 axis = glm::normalize(glm::cross(engine::math::Up, d));
  return engine::math::AngleAxis(glm::degrees(std::acos(cosine)), axis);
}

// A figure of rigid capsules on the standard controller, standing on `root`'s origin.
engine::Animator* BuildBody(engine::Runtime& rt, engine::SceneObject& root, const Color& skin) {
  engine::Figure* figure = engine::Figure::Build(root.transform());
  auto material = Paint(skin);
  for (const engine::FigureBoneInfo& b : engine::Figure::Skeleton()) {
    // Segment and radius are both multiplied by the figure's scale, so the limbs keep their
    // proportions at any size.
    Vector3 segment = b.segment * figure->scale();
    float length = glm::length(segment);
    engine::Transform* bone = figure->bone(b.bone);
    // A bone the figure lacks gets no capsule, nor does one whose segment is under a
    // millimetre-like 0.001, which has no usable direction for UpTo.
    if (!bone || length < 1e-3f) continue;
    float radius = b.radius * figure->scale();
    engine::SceneObject* part = rt.CreateObject(std::string(b.name) + "Part", bone);
    // The capsule is a child of the bone and centred halfway along the segment, so it swings with
    // the bone: a segment of (0, 0.4, 0) puts the centre at (0, 0.2, 0).
    part->transform().SetLocalPosition(segment * 0.5f);
    part->transform().SetLocalRotation(UpTo(segment));
    // Two radii are added to the length to make room for the round ends: length 0.4 with radius
    // 0.05 asks for 0.5, which lets neighbouring limbs overlap at the joints.
    part->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Capsule(radius, length + 2 * radius, 12),
                                             material);
  }
  auto* anim = root.AddComponent<engine::Animator>();
  anim->controller = engine::StandardAnimations::CharacterController();
  return anim;
}

// Puts a loaded garment on the preview figure: every one is there from the start, the first of its
// kind shown and the rest hidden.
void Carry(engine::Runtime& rt, SetAnimInToPlayer& figure, const ItemTemplateAsset& asset) {
  Item* source = asset.item();
  if (!source || !asset.root()) return;
  engine::SceneObject* copy = rt.Instantiate(*asset.root(), &figure.transform());
  copy->transform().SetLocalPosition({0, 0, 0});
  copy->transform().SetLocalRotation(engine::math::Identity());
  // The handle must point at the Item on the copy; `source` belongs to the loaded asset and serves
  // only as a check that there is something to copy.
  engine::Handle<Item> item(copy->GetComponent<Item>());
  if (!item) return;
  figure.itemObjects.push_back(item);
  // `shown` is the figure's slot for the piece now worn and `kind` the list of all pieces of that
  // category. Either may stay null: a full dress has a list but no slot here, and a category not
  // handled has neither, so such a piece stays hidden.
  engine::Handle<Item>* shown = nullptr;
  std::vector<engine::Handle<Item>>* kind = nullptr;
  switch (item->itemType) {
    case ItemType::Shirt: shown = &figure.itemAdvancedShirt, kind = &figure.AdvancedShirts; break;
    case ItemType::Skirt: shown = &figure.itemAdvancedSkirt, kind = &figure.AdvancedSkirts; break;
    case ItemType::FullDress: kind = &figure.AdvancedDresss; break;  // the preview starts in shirt and skirt
    case ItemType::Shoe: shown = &figure.itemAdvancedShoe, kind = &figure.AdvancedShoes; break;
    case ItemType::Neck: shown = &figure.itemAdvancedScarf, kind = &figure.AdvancedScarf; break;
    default: break;
  }
  if (kind) kind->push_back(item);
  // Only an empty slot is filled, so the first shirt to arrive is shown and a second one joins the
  // list hidden. Arrival counts here, not the place in DanceStageGarments, as the loads are
  // asynchronous.
  bool show = shown && !*shown;
  if (show) *shown = item;
  copy->SetActive(show);
}

// Positions are offsets from the bottom centre of the panel's root: x = 0 is the middle and
// negative x lies to the left.
ui::Button* Button(ui::RectTransform& root, const char* label, engine::Vector2 at, float width = 190) {
  return ui::CreateButton(
      label, root, label,
      {.position = at, .size = {width, 110}, .anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}});
}

// The panel along the bottom: id field and Dress, speed, songs, turning, pause and play, reset, the
// other dance.
void BuildPanel(engine::Runtime& rt, SetAnimInToPlayer& figure, DancingManager& stage) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "DancePanel");
  ui::RectTransform& root = *ui::CanvasRect(*canvas);
  ui::Image* back = ui::CreateImage(
      "Back", root,
      {.position = {0, 200}, .size = {1080, 400}, .anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}},
      {1, 1, 1, 0.75f});
  (void)back;
  ui::InputField* id = ui::CreateInputField(
      "itemId", root,
      {.position = {-300, 330}, .size = {360, 110}, .anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}},
      "item id");
  id->contentType = ui::InputField::ContentType::IntegerNumber;
  figure.inputId = engine::Handle<ui::InputField>(id);
  engine::Handle<SetAnimInToPlayer> who(&figure);
  engine::Handle<DancingManager> where(&stage);
  Button(root, "Dress", {0, 330})->onClick.AddListener(figure, [](SetAnimInToPlayer& f) { f.DressItem(); });

  ui::Image* track = ui::CreateImage(
      "speed", root,
      {.position = {330, 330}, .size = {360, 60}, .anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}},
      {0.85f, 0.8f, 0.9f, 1});
  auto* bar = track->gameObject()->AddComponent<ui::Scrollbar>();
  ui::Image* handle =
      ui::CreateImage("Handle", *track->gameObject()->GetComponent<ui::RectTransform>(),
                      {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {0.2f, 1}}, {0.8f, 0.3f, 0.55f, 1});
  bar->handleRect =
      engine::Handle<ui::RectTransform>(handle->gameObject()->GetComponent<ui::RectTransform>());
  // The same fifth of the track that the handle's anchors span above; keep the two numbers equal.
  bar->SetSize(0.2f);
  bar->SetValue(0);
  figure.scroll = engine::Handle<ui::Scrollbar>(bar);

  ui::Dropdown* songs = ui::CreateDropdown(
      "songs", root,
      {.position = {-300, 190}, .size = {360, 110}, .anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}});
  for (int i = 0; i < 9; ++i) songs->options.push_back({"Song " + std::to_string(i)});
  songs->RefreshShownValue();
  // The index passed by the event is ignored, because RePlaySong takes the dropdown itself. The
  // lambda holds a handle to it, so a dropdown that is gone makes the event do nothing.
  songs->onValueChanged.AddListener(stage,
                                    [songs = engine::Handle<ui::Dropdown>(songs)](DancingManager& s, int) {
                                      if (songs) s.RePlaySong(*songs);
                                    });
  // PlayDancing yields a task, and the manager has to start it; calling it without StartTask would
  // not hand it over to be run.
  Button(root, "Dance", {0, 190})->onClick.AddListener(stage, [](DancingManager& s) {
    s.StartTask(s.PlayDancing());
  });
  Button(root, "Dacing", {240, 190})->onClick.AddListener(figure, [](SetAnimInToPlayer& f) { f.Dacing(); });
  Button(root, "Reset", {450, 190}, 170)->onClick.AddListener(figure, [](SetAnimInToPlayer& f) {
    f.ResetModel();
  });

  Button(root, "<", {-400, 60}, 120)->onClick.AddListener(figure, [](SetAnimInToPlayer& f) {
    f.RotateModel(false);
  });
  Button(root, ">", {-260, 60}, 120)->onClick.AddListener(figure, [](SetAnimInToPlayer& f) {
    f.RotateModel(true);
  });
  // Play is made before Pause because both listeners capture its object: StopModel and PlayModel
  // are each given the same button. It starts hidden, as nothing is paused yet.
  ui::Button* play = Button(root, "Play", {100, 60});
  play->gameObject()->SetActive(false);
  engine::Handle<engine::SceneObject> playObject(play->gameObject());
  Button(root, "Pause", {-100, 60})->onClick.AddListener(figure, [playObject](SetAnimInToPlayer& f) {
    f.StopModel(playObject.get());
  });
  play->onClick.AddListener(figure, [playObject](SetAnimInToPlayer& f) { f.PlayModel(playObject.get()); });
}

}  // namespace

// The list is built on the first call and kept for the rest of the run, so the returned reference
// stays valid.
const std::vector<std::string>& DanceStageGarments() {
  static const std::vector<std::string> keys = {
      TemplateKey(ItemType::Shirt, "Coat10", TemplatePart::Item),
      TemplateKey(ItemType::Shirt, "Coat13", TemplatePart::Item),
      TemplateKey(ItemType::Skirt, "Skirt12", TemplatePart::Item),
      TemplateKey(ItemType::Skirt, "Skirt15", TemplatePart::Item),
      TemplateKey(ItemType::FullDress, "Dress1", TemplatePart::Item),
      TemplateKey(ItemType::FullDress, "Dress10", TemplatePart::Item),
      TemplateKey(ItemType::Shoe, "Shoe10", TemplatePart::Item),
      TemplateKey(ItemType::Shoe, "Shoe11", TemplatePart::Item),
      TemplateKey(ItemType::Neck, "Scarf12", TemplatePart::Item),
  };
  return keys;
}

// Call it once for a scene: it makes new objects each time and does not look for earlier ones.
void BuildDanceStage(engine::Runtime& rt) {
  // Registration comes before the LoadAsync calls at the end, which ask for template assets by
  // key.
  RegisterTemplateAssets(rt);

  engine::SceneObject* floor = rt.CreateObject("Stage");
  floor->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Disc(6, 0, 64),
                                            Paint({0.55f, 0.2f, 0.45f, 1}));
  engine::SceneObject* backdrop = rt.CreateObject("Backdrop");
  backdrop->transform().SetPosition({0, 4, 6});
  backdrop->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Quad({16, 8}),
                                               Paint({0.16f, 0.1f, 0.3f, 1}));
  engine::SceneObject* key = rt.CreateObject("KeyLight");
  key->transform().SetEulerAngles({45, 30, 0});
  key->AddComponent<engine::Light>()->intensity = 1.1f;

  engine::SceneObject* cam = rt.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 2.2f, -8.5f});
  // The camera stands at negative z and looks towards +z, a little downwards, from height 2.2 to a
  // point at height 1.
  cam->transform().LookAt({0, 1, 0});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->fieldOfView = 45;
  camera->backgroundColor = {0.1f, 0.06f, 0.18f, 1};
  cam->AddComponent<MoveDynamic>();

  engine::SceneObject* model = rt.CreateObject("PreviewFigure");
  // A half turn makes the figure face -z, towards the camera; the dancers below are turned the
  // same way.
  model->transform().SetEulerAngles({0, 180, 0});
  auto* figure = model->AddComponent<SetAnimInToPlayer>();
  figure->_anim = engine::Handle<engine::Animator>(BuildBody(rt, *model, {1.0f, 0.86f, 0.76f, 1}));

  engine::SceneObject* stageObject = rt.CreateObject("DancingManager");
  stageObject->SetActive(false);  // the manager takes its source when it wakes
  auto* music = stageObject->AddComponent<engine::AudioSource>();
  // Waking the object further down must not start the music by itself.
  music->playOnAwake = false;
  music->group = engine::AudioGroup::Music;
  auto* director = stageObject->AddComponent<engine::PlayableDirector>();
  // The timeline gets only a length here and no tracks.
  director->playableAsset = std::make_shared<engine::TimelineAsset>();
  director->playableAsset->duration = 12;
  auto* stage = stageObject->AddComponent<DancingManager>();
  stage->director = engine::Handle<engine::PlayableDirector>(director);
  stage->player = engine::Handle<SetAnimInToPlayer>(figure);
  // A clip that cannot be found is left out, and those after it move up: without the second,
  // "drumSound" has index 1 instead of 2.
  for (const char* song : {"bgSound", "clapSoundWin", "drumSound"})
    if (auto clip = engine::SoundClips::Get(song)) stage->audioClips.push_back(clip);

  const Color tones[] = {{0.94f, 0.76f, 0.62f, 1}, {0.78f, 0.58f, 0.43f, 1}, {0.55f, 0.38f, 0.27f, 1}};
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject* o = rt.CreateObject("Dancer" + std::to_string(i));
    // The dancers stand at x = -1.7, 0 and 1.7, with the middle one a step further back at z = 3,
    // all behind the preview figure at the origin.
    o->transform().SetPosition({-1.7f + 1.7f * i, 0, i == 1 ? 3.f : 2.f});
    o->transform().SetEulerAngles({0, 180, 0});
    auto* dancer = o->AddComponent<EnemyDancing>();
    dancer->anim = engine::Handle<engine::Animator>(BuildBody(rt, *o, tones[i]));
    stage->enemieDancings.emplace_back(dancer);
  }
  // Wake the manager only now, when its director, player, clips and dancers are all set.
  stageObject->SetActive(true);
  BuildPanel(rt, *figure, *stage);

  // The callbacks may run after this function has returned, so they capture values and not its
  // locals by reference. The figure is held by a handle, but the runtime by a plain pointer, so it
  // must outlive the pending loads.
  engine::Handle<SetAnimInToPlayer> who(figure);
  engine::Runtime* runtime = &rt;
  for (const std::string& key : DanceStageGarments())
    rt.content().LoadAsync<ItemTemplateAsset>(key,
                                              [runtime, who, key](std::shared_ptr<ItemTemplateAsset> asset) {
                                                // A garment that fails to load costs only itself: it
                                                // is logged and the other requests go on.
                                                if (!asset) {
                                                  engine::Log::Warning("DanceStage: no garment " + key);
                                                  return;
                                                }
                                                // If the figure has been destroyed in the meantime,
                                                // the garment is dropped.
                                                if (who) Carry(*runtime, *who, *asset);
                                              });
}

}  // namespace game
