// The window and headless back ends run the same game: one scene, the same frames and the same
// player input through each back end's own input path give the same logic state.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "SdlTestScene.h"
#include "SdlTestSupport.h"
#include "engine/Task.h"
#include "engine/Tween.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

using namespace engine;

namespace {

// Runs one scene for 150 frames twice, once in an SDL window and once headless, and requires the
// same logic state at the end. Walker, tweens, particles and a button give the scene movement,
// timers, random draws and input to compare. Game builds the scene and reads the result into a
// State; kScript says at which frames the player acts, and each run turns those acts into its own
// back end's events. Both runs need the same seed, the same build order and the same frame step,
// or the states drift apart.
class Walker final : public Component {
 public:
  Vector3 velocity{1.5f, 0, 0.5f};
  int fixedSteps = 0;
  int ticks = 0;
  float lastDraw = 0;
  bool paused = false;

 protected:
  void Start() override { StartTask(ie_Tick()); }
  void Update() override { transform().Translate(velocity * runtime().time.deltaTime); }
  void FixedUpdate() override { ++fixedSteps; }
  void OnApplicationPause(bool p) override { paused = p; }

 private:
  Task ie_Tick() {
    while (true) {
      co_await WaitForSeconds(0.25f);
      ++ticks;
      // Drawn from the runtime's generator, so one more or one fewer earlier draw from it in
      // either run changes this value and shows up in the comparison.
      lastDraw = runtime().random.Range(0.0f, 100.0f);
    }
  }
};

// The defaulted comparison is exact, floats included: both runs do the same arithmetic, so no
// tolerance is given.
struct State {
  Vector3 walker, tweened, scale;
  int fixedSteps = 0, ticks = 0, clicks = 0, particles = 0, frames = 0;
  float lastDraw = 0, tweenValue = 0;
  bool paused = false;
  friend bool operator==(const State&, const State&) = default;
};

// Used for the failure message. Only x of the scale is printed, since the tween scales all axes
// alike, but the comparison covers all three.
std::ostream& operator<<(std::ostream& os, const State& s) {
  return os << "walker (" << s.walker.x << ", " << s.walker.y << ", " << s.walker.z << "), tweened ("
            << s.tweened.x << ", " << s.tweened.y << ", " << s.tweened.z << "), scale " << s.scale.x
            << ", fixed " << s.fixedSteps << ", ticks " << s.ticks << ", clicks " << s.clicks
            << ", particles " << s.particles << ", frames " << s.frames << ", draw " << s.lastDraw
            << ", tween " << s.tweenValue << ", paused " << s.paused;
}

// The scene, and the player's input through whichever back end it is.
struct Game {
  // These are null until Build has run, so Read must come after it.
  Walker* walker = nullptr;
  SceneObject* box = nullptr;
  ParticleSystem* fx = nullptr;
  int clicks = 0;
  float tweenValue = 0;

  void Build(Runtime& rt) {
    sdltest::BuildTestScene(rt);  // something to draw
    SceneObject* w = rt.CreateObject("Walker");
    walker = w->AddComponent<Walker>();
    box = rt.CreateObject("Box");
    box->AddComponent<MeshRenderer>(MeshBuilder::Box(), sdltest::Colored("Standard", Color::White()));
    DOMove(box->transform(), {3, 1, 2}, 1.5f).SetEase(Ease::InOutCubic);
    DOScale(box->transform(), 2.0f, 0.8f).SetLoops(2);
    // This callback and the button's listener hold a pointer to the Game, so it must stay in place
    // and alive while frames run.
    DOVirtualFloat(*walker, 0, 10, 2.5f, [this](float v) { tweenValue = v; });
    SceneObject* f = rt.CreateObject("Sparkles");
    fx = f->AddComponent<ParticleSystem>();
    fx->rateOverTime = 40;
    fx->startLifetime = ParticleRange(0.3f, 1.2f);
    auto* canvas = ui::CreateCanvas(rt, "Hud");
    ui::Button* b = ui::CreateButton("play", *ui::CanvasRect(*canvas), "Play", {.size = {400, 200}});
    b->onClick.AddListener(*b, [this] { ++clicks; });
  }

  State Read(Runtime& rt) const {
    // Filled by position, so the order must match the fields of State. Two swapped integers would
    // still compile.
    return {walker->transform().position(),
            box->transform().position(),
            box->transform().localScale(),
            walker->fixedSteps,
            walker->ticks,
            clicks,
            fx->particleCount(),
            rt.time.frameCount,
            walker->lastDraw,
            tweenValue,
            walker->paused};
  }
};

// At 1/60 s a frame this is 2.5 s of game time, the length of the longest tween in the scene.
constexpr int kFrames = 150;

// Frame numbers at which the player acts: a click in the middle of the window (on the button), a
// click at the top (on nothing), and the window losing and regaining focus.
enum class Act { ClickMiddle, ClickTop, FocusLost, FocusBack };
const std::vector<std::pair<int, Act>> kScript = {{20, Act::ClickMiddle},
                                                  {40, Act::ClickTop},
                                                  {60, Act::FocusLost},
                                                  {75, Act::FocusBack},
                                                  {90, Act::ClickMiddle}};

State RunHeadless() {
  // The same seed as the window run uses.
  Runtime rt(99);
  HeadlessBackend backend;
  AttachBackend(rt, backend, ui::EventSystem::Sink(rt));
  Game game;
  game.Build(rt);
  for (int f = 0; f < kFrames; ++f) {
    for (auto [at, act] : kScript) {
      // The script is scanned on every frame, and entries for the same frame would run in the
      // order listed.
      if (at != f) continue;
      using T = PlatformEvent::Type;
      auto pointer = [&](T type, float y) {
        PlatformEvent e;
        e.type = type;
        e.x = 270;
        e.y = y;
        // Events go in before the Frame call below, so that frame is the one that can act on them.
        // Press and release arrive together.
        backend.Inject(e);
      };
      switch (act) {
        case Act::ClickMiddle:
          pointer(T::PointerDown, 480);
          pointer(T::PointerUp, 480);
          break;
        case Act::ClickTop:
          pointer(T::PointerDown, 20);
          pointer(T::PointerUp, 20);
          break;
        case Act::FocusLost: backend.Inject({T::Pause}); break;
        case Act::FocusBack: backend.Inject({T::Resume}); break;
      }
    }
    rt.Frame(1.0f / 60);
  }
  return game.Read(rt);
}

class SdlParity : public sdltest::WindowTest {};

}  // namespace

TEST_F(SdlParity, OneSceneGivesTheSameLogicStateInTheWindowAndHeadless) {
  Runtime& window = rt;
  // The fixture has already made this runtime, so it is reseeded here, before anything in the
  // scene can draw a number.
  rt.random.Seed(99);
  OPEN_WINDOW_OR_SKIP();
  AttachBackend(window, *backend, ui::EventSystem::Sink(window));
  Game game;
  game.Build(window);
  // Gives the window system time to send its opening events, which are then polled and thrown
  // away. A stray focus event would otherwise pause or resume this run alone.
  SDL_Delay(50);
  {
    std::vector<PlatformEvent> drop;
    backend->PollEvents(drop);
  }  // what the window system sent on its own

  for (int f = 0; f < kFrames; ++f) {
    for (auto [at, act] : kScript) {
      if (at != f) continue;
      // SDL copies the event into its queue, so passing the address of a local is fine.
      auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
      auto click = [&](int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 270;
        e.button.y = y;
        push(e);
        // Only the type changes; the button and position set for the press serve for the release
        // too.
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
      };
      auto focus = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
      };
      switch (act) {
        case Act::ClickMiddle: click(480); break;
        case Act::ClickTop: click(20); break;
        case Act::FocusLost: focus(SDL_WINDOWEVENT_FOCUS_LOST); break;
        case Act::FocusBack: focus(SDL_WINDOWEVENT_FOCUS_GAINED); break;
      }
    }
    // A fixed step and not the real time passed, so the window's speed has no effect on the
    // result.
    window.Frame(1.0f / 60);
  }
  State shown = game.Read(window);
  State headless = RunHeadless();
  EXPECT_EQ(shown, headless) << "window:   " << shown << "\nheadless: " << headless;
  // The run did what the script says, so the equality means something.
  EXPECT_EQ(shown.clicks, 2);
  // The clicks at frames 20 and 90 hit the button and the one at frame 40 misses it, which makes
  // the two counted above.
  EXPECT_GT(shown.particles, 0);
  // Frames are counted through the stretch without focus as well, from frame 60 to 75.
  EXPECT_EQ(shown.frames, kFrames);
  EXPECT_FALSE(shown.paused);
}
