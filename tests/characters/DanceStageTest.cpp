/*
 * Tests the dance preview frame by frame on an audio backend with no real output: dressing the
 * figure by typed item number, playback speed, the dance with its music and timeline, the song
 * list, pausing and turning, and separately a key-driven camera. The Stage fixture wires a figure,
 * its garments, a dancer and a manager into one runtime. Tests then call the components directly
 * or press keys, advance the clock in fixed frames, and read back active flags, animator states,
 * volume and transforms. Nothing moves between frames by itself, so each timing check depends on
 * the frames run before it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/Item.h"
#include "characters/DanceStage.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/SoundClips.h"
#include "engine/Timeline.h"
#include "engine/backend/Backend.h"
#include "engine/backend/headless/HeadlessAudio.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Each call builds a fresh controller, so no two animators share one. "Dancing" and "Dacing" are
// two separate states and both spellings matter: the Space test expects the first, Dacing() the
// second. The states carry no clip, as the tests look only at state names and at the Speed
// parameter.
std::shared_ptr<AnimatorController> Moves() {
  auto c = std::make_shared<AnimatorController>();
  c->AddFloat("Speed");
  for (const char* state : {"Move", "Dancing", "Dacing"}) c->AddState(state, nullptr);
  return c;
}

// A preview figure with two shirts, a skirt, two dresses, shoes and a bag, each an animated garment;
// a dancer; the stage's timeline and songs.
struct Stage : testing::Test {
  Runtime rt{41};
  TestLogSink log;
  SetAnimInToPlayer* figure = nullptr;
  DancingManager* manager = nullptr;
  EnemyDancing* dancer = nullptr;
  PlayableDirector* director = nullptr;
  AudioSource* music = nullptr;
  ui::InputField* input = nullptr;
  ui::Scrollbar* scroll = nullptr;
  // Keyed by itemId, the number the tests type. The pointers stay owned by the runtime's objects.
  std::map<int, Item*> garments;

  void SetUp() override {
    // Set before any AudioSource is created.
    rt.Extension<AudioSystem>().SetBackend(std::make_unique<HeadlessAudio>());
    SceneObject* body = rt.CreateObject("Preview");
    figure = body->AddComponent<SetAnimInToPlayer>();
    auto* anim = body->AddComponent<Animator>();
    anim->controller = Moves();
    figure->_anim = Handle<Animator>(anim);
    input = rt.CreateObject("id")->AddComponent<ui::InputField>();
    scroll = rt.CreateObject("speed")->AddComponent<ui::Scrollbar>();
    figure->inputId = Handle<ui::InputField>(input);
    figure->scroll = Handle<ui::Scrollbar>(scroll);
    struct G {
      int id;
      ItemType type;
      // The figure's list for this kind of garment. Null for the bag, which is therefore findable
      // by number but belongs to no list the preview dresses from.
      std::vector<Handle<Item>>* list;
    } kinds[] = {{1, ItemType::Shirt, &figure->AdvancedShirts},
                 {2, ItemType::Shirt, &figure->AdvancedShirts},
                 {3, ItemType::Skirt, &figure->AdvancedSkirts},
                 {4, ItemType::FullDress, &figure->AdvancedDresss},
                 {5, ItemType::FullDress, &figure->AdvancedDresss},
                 {6, ItemType::Shoe, &figure->AdvancedShoes},
                 {7, ItemType::Bag, nullptr}};
    for (const G& g : kinds) {
      SceneObject* o = rt.CreateObject("garment" + std::to_string(g.id), &body->transform());
      auto* item = o->AddComponent<Item>();
      item->itemId = g.id;
      item->itemType = g.type;
      item->wearType = WearType::AdvancedType;
      auto* a = o->AddComponent<Animator>();
      a->controller = Moves();
      item->anim = Handle<Animator>(a);
      figure->itemObjects.emplace_back(item);
      if (g.list) g.list->emplace_back(item);
      garments[g.id] = item;
      o->SetActive(false);
    }
    // Shown at the start: shirt 1, skirt 3, shoes 6.
    for (int id : {1, 3, 6}) garments[id]->gameObject()->SetActive(true);
    // These handles must name the same garments that were just activated, because they are the
    // figure's record of what it wears. itemDress is left empty: no dress at the start.
    figure->itemAdvancedShirt = Handle<Item>(garments[1]);
    figure->itemAdvancedSkirt = Handle<Item>(garments[3]);
    figure->itemAdvancedShoe = Handle<Item>(garments[6]);

    SceneObject* stage = rt.CreateObject("DancingManager");
    // Kept inactive until the director, player, clips and dancers are filled in, so nothing that
    // runs on activation finds them empty.
    stage->SetActive(false);
    music = stage->AddComponent<AudioSource>();
    music->playOnAwake = false;
    director = stage->AddComponent<PlayableDirector>();
    director->playableAsset = std::make_shared<TimelineAsset>();
    // Longer than the dance test runs (under 17 s), so the pause seen there cannot be the timeline
    // simply reaching its end.
    director->playableAsset->duration = 30;
    manager = stage->AddComponent<DancingManager>();
    manager->director = Handle<PlayableDirector>(director);
    manager->player = Handle<SetAnimInToPlayer>(figure);
    // Order matters: a song's number is its index here. Song1 plays the second clip, and Song2 has
    // none.
    manager->audioClips = {SoundClips::Get("bgSound"), SoundClips::Get("clapSoundWin")};
    auto* d = rt.CreateObject("Dancer")->AddComponent<Animator>();
    d->controller = Moves();
    dancer = d->gameObject()->AddComponent<EnemyDancing>();
    dancer->anim = Handle<Animator>(d);
    manager->enemieDancings.emplace_back(dancer);
    stage->SetActive(true);
  }
  std::set<int> Shown() const {
    std::set<int> out;
    // Reads each garment's own active flag, not whether its parents are active too.
    for (const auto& [id, item] : garments)
      if (item->gameObject()->activeSelf()) out.insert(id);
    return out;
  }
  void Seconds(float s) {
    // Adding a half rounds to the nearest whole frame, so float error cannot drop one: 1.1 s gives
    // 66 frames.
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) rt.Frame(kFrame);
  }
  // Takes two frames: one that sees the key go down and one that sees it up, so a following tap
  // counts as a new press.
  void Tap(int key) {
    rt.Extension<Keyboard>().Press(key);
    rt.Frame(kFrame);
    rt.Extension<Keyboard>().Release(key);
    rt.Frame(kFrame);
  }
};
}  // namespace

// The steps run on one figure, each starting from what the last one left, so their order is part
// of the test. Shoes 6 stay on throughout. The last four inputs must change nothing, which is why
// they repeat the {3, 6} left by typing 3.
TEST_F(Stage, DressItemPutsOnTheTypedGarmentAndHidesWhatItExcludes) {
  struct Step {
    const char* typed;
    std::set<int> shown;
    int dress;  // the shown dress's id, 0 for none
  } steps[] = {
      {"4", {4, 6}, 4},                       // a dress hides the shirt and the skirt
      {"5", {5, 6}, 5},                       // and the other dress
      {"2", {2, 3, 6}, 0},                    // a shirt forgets the dress and shows the skirt again
      {"1", {1, 3, 6}, 0},                    // the other shirt goes
      {"4", {4, 6}, 4},    {"3", {3, 6}, 0},  // a skirt forgets the dress but leaves the shirt hidden
      {"7", {3, 6}, 0},                       // a bag is no garment of the preview
      {"99", {3, 6}, 0},                      // no such item
      {"x2", {3, 6}, 0},                      // not a number
      {"", {3, 6}, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("typed \"") + s.typed + "\"");
    input->SetText(s.typed);
    figure->DressItem();
    EXPECT_EQ(Shown(), s.shown);
    EXPECT_EQ(figure->itemDress ? figure->itemDress->itemId : 0, s.dress);
  }
}

TEST_F(Stage, EnterDressesAndTheScrollbarDrivesTheSpeed) {
  input->SetText("5");
  Tap(keycodes::Return);
  EXPECT_EQ(Shown(), (std::set<int>{5, 6}));
  figure->SetSpeed(0.6f);
  // Gives the animator's Speed time to settle, hence the tolerance on it; the shown garments must
  // match exactly.
  Seconds(1);
  EXPECT_NEAR(figure->_anim->GetFloat("Speed"), 0.6f, 1e-3f);
  EXPECT_FLOAT_EQ(garments[5]->speed, 0.6f);
  EXPECT_FLOAT_EQ(garments[6]->speed, 0.6f);
  figure->ResetModel();
  EXPECT_EQ(scroll->value(), 0.f);
}

// Counting the tap's two frames, the checks fall at about 0.03 s (timeline playing, music silent),
// 1.13 s (music fading in), 2.13 s (full volume), 11.13 s (timeline paused), 14.63 s (still full)
// and 16.63 s (silent). Changing one wait shifts every later check.
TEST_F(Stage, SpaceStartsTheDanceASecondLaterAndTheTimelinePausesTenSecondsOn) {
  manager->song = DancingManager::Song::Song1;
  Tap(keycodes::Space);
  EXPECT_EQ(director->state(), PlayState::Playing);
  EXPECT_EQ(music->clip, SoundClips::Get("clapSoundWin"));
  EXPECT_FALSE(music->isPlaying());
  Seconds(1.1f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_LT(music->volume, 0.5f);
  for (Animator* a : {figure->_anim.get(), dancer->anim.get(), garments[1]->anim.get()})
    EXPECT_EQ(a->currentStateName(), "Dancing") << a->gameObject()->name;
  EXPECT_NE(garments[2]->anim->currentStateName(), "Dancing");  // hidden: not one of the shown
  Seconds(1);
  EXPECT_FLOAT_EQ(music->volume, 1.f);
  Seconds(9);
  EXPECT_EQ(director->state(), PlayState::Paused);
  Seconds(3.5f);
  EXPECT_FLOAT_EQ(music->volume, 1.f);  // the fade out waits 4 s
  Seconds(2);
  EXPECT_FLOAT_EQ(music->volume, 0.f);
}

TEST_F(Stage, TheSongListPicksTheSongAndRestarts) {
  auto* list = rt.CreateObject("songs")->AddComponent<ui::Dropdown>();
  list->options = {{"one"}, {"two"}, {"nine"}};
  // Sets the value without raising the list's event, so the explicit RePlaySong call is the one
  // being tested.
  list->SetValueWithoutNotify(0);
  manager->RePlaySong(*list);
  EXPECT_TRUE(log.Contains("Drop Down Value: 0"));
  EXPECT_EQ(music->clip, SoundClips::Get("bgSound"));
  // A song with no clip keeps the one there.
  list->SetValueWithoutNotify(2);
  manager->RePlaySong(*list);
  EXPECT_EQ(manager->song, DancingManager::Song::Song2);
  EXPECT_EQ(music->clip, SoundClips::Get("bgSound"));
}

// Only one direction applies at a time: with W and A both held the camera goes left and not
// forward at all. A second of holding covers 10 units, and the 0.2 tolerance allows for about one
// frame's step (10 / 60 = 0.17).
TEST(FreeCamera, HeldKeysMoveInTheirOrderAndQOrETurnOncePerPress) {
  Runtime rt{1};
  SceneObject* cam = rt.CreateObject("camera");
  cam->AddComponent<MoveDynamic>();
  auto& keys = rt.Extension<Keyboard>();
  struct Case {
    const char* name;
    std::vector<int> held;
    Vector3 moved;
  } cases[] = {
      {"W forward", {keycodes::W}, {0, 0, 10}},
      {"S back", {keycodes::S}, {0, 0, -10}},
      {"A left", {keycodes::A}, {-10, 0, 0}},
      {"A before W", {keycodes::W, keycodes::A}, {-10, 0, 0}},
      {"D before S", {keycodes::S, keycodes::D}, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam->transform().SetPosition({0, 0, 0});
    for (int k : c.held) keys.Press(k);
    for (int i = 0; i < 60; ++i) rt.Frame(kFrame);
    keys.ReleaseAll();
    Vector3 p = cam->transform().position();
    EXPECT_NEAR(p.x, c.moved.x, 0.2f);
    EXPECT_NEAR(p.z, c.moved.z, 0.2f);
  }
  keys.Press(keycodes::Q);
  // Held for 30 frames, Q still turns only once, by 90 degrees.
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  keys.Release(keycodes::Q);
  rt.Frame(kFrame);
  EXPECT_NEAR(cam->transform().eulerAngles().y, 90.f, 1e-3f);
  keys.Press(keycodes::E);
  rt.Frame(kFrame);
  // The frame with E up is needed for the next press to count. The two presses take the yaw from
  // 90 to 0 and then to -90, which reads as 270.
  keys.Release(keycodes::E);
  rt.Frame(kFrame);
  keys.Press(keycodes::E);
  rt.Frame(kFrame);
  EXPECT_NEAR(cam->transform().eulerAngles().y, 270.f, 1e-3f);
  // Turned, W goes along the new forward.
  keys.ReleaseAll();
  cam->transform().SetPosition({0, 0, 0});
  keys.Press(keycodes::W);
  for (int i = 0; i < 60; ++i) rt.Frame(kFrame);
  // At a yaw of 270 forward points along negative x.
  EXPECT_NEAR(cam->transform().position().x, -10.f, 0.2f);
}

TEST_F(Stage, PausingHoldsTheGameAndShowsThePlayButton) {
  SceneObject* button = rt.CreateObject("play");
  button->SetActive(false);
  figure->StopModel(button);
  EXPECT_EQ(rt.time.timeScale, 0.f);
  EXPECT_TRUE(button->activeSelf());
  figure->PlayModel(button);
  EXPECT_EQ(rt.time.timeScale, 1.f);
  EXPECT_FALSE(button->activeSelf());
  figure->RotateModel(true);
  // Each call turns a quarter at once, with no frame run: true takes 0 to -90, read as 270, and
  // two calls with false bring it through 360 to 90.
  EXPECT_NEAR(figure->transform().eulerAngles().y, 270.f, 1e-3f);
  figure->RotateModel(false);
  figure->RotateModel(false);
  EXPECT_NEAR(figure->transform().eulerAngles().y, 90.f, 1e-3f);
  figure->Dacing();
  EXPECT_EQ(figure->_anim->currentStateName(), "Dacing");
}
