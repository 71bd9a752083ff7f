// What the window makes of SDL's events: pointers, keys, focus and closing, and its own keys (F3,
// F11, F12). Events are pushed into SDL's queue, so the path is the one a player's input takes.
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "SdlTestSupport.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiCommon.h"
#include "world/MoveJoystick.h"

using namespace engine;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// Turns an event into a short text, so a failed comparison can be read at a glance. Coordinates
// lose their fraction: a left press at 100.7, 200 reads "down 100,200 #0".
std::string Describe(const PlatformEvent& e) {
  using T = PlatformEvent::Type;
  auto at = [&](const char* what) {
    return std::string(what) + " " + std::to_string(static_cast<int>(e.x)) + "," +
           std::to_string(static_cast<int>(e.y)) + " #" + std::to_string(e.pointerId);
  };
  switch (e.type) {
    case T::Pause: return "pause";
    case T::Resume: return "resume";
    case T::Quit: return "quit";
    case T::PointerDown: return at("down");
    case T::PointerMove: return at("move");
    case T::PointerUp: return at("up");
    case T::KeyDown: return "key " + std::to_string(e.key);
    case T::KeyUp: return "key up " + std::to_string(e.key);
    case T::TextInput: return "text " + e.text;
  }
  // Reached only by a value outside the listed types.
  return "?";
}

// A mouse button event. SDL marks mouse events it makes out of touches with SDL_TOUCH_MOUSEID in
// which, and the table uses that to check that a touch is not counted twice.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event Motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
// SDL gives finger positions as fractions of the window, not as pixels: in the 540 x 960 window,
// 0.5 and 0.25 mean 270, 240.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// The symbol is what the key types in the current layout, the scancode is its place on the
// keyboard. Left at unknown, the scancode matches no place, so the event can be recognised by its
// symbol alone.
SDL_Event Key(SDL_Keycode k, bool repeat = false, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.keysym.scancode = scan;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
// Takes the fields from Key and changes only the type; SDL uses the same key structure for both
// directions.
SDL_Event KeyUp(SDL_Keycode k, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e = Key(k, false, scan);
  e.type = SDL_KEYUP;
  return e;
}
SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
// The event holds the text in a fixed array, so the copy is bounded and always ends with a zero;
// longer text would be cut off.
SDL_Event Typed(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}
SDL_Event Plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// The events are all pushed before one poll, and the expected list must match the result
// completely and in order. An empty list means that nothing may come out.
struct InputCase {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<std::string> expected;
};

// Combines the window fixture with the parameter interface. TestWithParam would bring in a second
// Test base next to the one the window fixture already has.
class SdlInput : public sdltest::WindowTest, public testing::WithParamInterface<InputCase> {
 protected:
  // Whatever the window system sent on its own is gone before a case pushes its events.
  std::vector<std::string> Poll() {
    std::vector<PlatformEvent> out;
    backend->PollEvents(out);
    std::vector<std::string> seen;
    for (const PlatformEvent& e : out) seen.push_back(Describe(e));
    return seen;
  }
  // Waits 50 ms for events that the window system sends late, such as focus changes, and throws
  // them away with the rest.
  void Drain() {
    SDL_Delay(50);
    Poll();
  }
  std::vector<std::string> Send(const std::vector<SDL_Event>& events) {
    // SDL copies the event into its queue, so a local copy is enough; it is needed because the
    // call takes a pointer to non-const.
    for (SDL_Event e : events) SDL_PushEvent(&e);
    return Poll();
  }
};

}  // namespace

TEST_P(SdlInput, BecomesThePlatformEventsTheRuntimeReads) {
  OPEN_WINDOW_OR_SKIP();
  // Must come before Send, or events from opening the window would be mixed into the result.
  Drain();
  EXPECT_THAT(Send(GetParam().events), ElementsAreArray(GetParam().expected));
}

// Finger numbers are reused: 77 becomes 1 and 12 becomes 2, and once 77 is lifted the new finger 5
// gets 1. Finger 999 never went down, so its motion is dropped. Escape, arrows, steering keys and
// Space ignore repeats, while Backspace passes them on. The letter a gives no key event, as its
// text arrives separately. A second loss of focus while paused adds no pause, and gaining focus
// after a restore adds no resume. In the WASD case the last key types w but sits in Z's place, so
// it is ignored.
INSTANTIATE_TEST_SUITE_P(
    Events, SdlInput,
    testing::Values(
        InputCase{
            "MouseLeftButton",
            {Button(SDL_MOUSEBUTTONDOWN, 100, 200), Motion(110, 210), Button(SDL_MOUSEBUTTONUP, 110, 210)},
            {"down 100,200 #0", "move 110,210 #0", "up 110,210 #0"}},
        InputCase{"OtherButtonsAreNoPointer",
                  {Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT),
                   Button(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_MIDDLE)},
                  {}},
        InputCase{"MouseMadeFromTouchIsDropped",
                  {Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                   Motion(6, 6, SDL_TOUCH_MOUSEID)},
                  {}},
        InputCase{"FingersAreNumberedFromOneAndTheirNumbersComeBack",
                  {Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f),
                   Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), Finger(SDL_FINGERUP, 77, 0.5f, 0.5f),
                   Finger(SDL_FINGERDOWN, 5, 1, 1), Finger(SDL_FINGERUP, 12, 0.1f, 0.1f),
                   Finger(SDL_FINGERMOTION, 999, 0, 0)},
                  {"down 270,240 #1", "down 54,96 #2", "move 270,480 #1", "up 270,480 #1", "down 540,960 #1",
                   "up 54,96 #2"}},
        InputCase{"EscapeAndBackAreTheBackKeyOncePerPress",
                  {Key(SDLK_ESCAPE), Key(SDLK_ESCAPE, true), Key(SDLK_AC_BACK)},
                  {"key 27", "key 27"}},
        InputCase{"EditingKeysKeepTheirCodesAndTextComesTyped",
                  {Key(SDLK_BACKSPACE), Key(SDLK_BACKSPACE, true), Key(SDLK_RETURN), Key(SDLK_TAB),
                   Key(SDLK_DELETE), Key(SDLK_a), Typed("ệ")},
                  {"key 8", "key 8", "key 13", "key 9", "key 127", "text ệ"}},
        InputCase{"LosingFocusOrMinimisingPausesOnceAndComingBackResumes",
                  {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED),
                   Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_RESTORED),
                   Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST)},
                  {"pause", "resume", "pause"}},
        InputCase{
            "ClosingTheWindowQuits", {Window(SDL_WINDOWEVENT_CLOSE), Plain(SDL_QUIT)}, {"quit", "quit"}},
        InputCase{"TheWindowsOwnKeysSendNothing", {Key(SDLK_F3), Key(SDLK_F3), KeyUp(SDLK_F3)}, {}},
        // 257-260: left, right, up, down.
        InputCase{"ArrowsArePressedOnceAndLetGo",
                  {Key(SDLK_LEFT), Key(SDLK_LEFT, true), Key(SDLK_UP), KeyUp(SDLK_LEFT), Key(SDLK_RIGHT),
                   Key(SDLK_DOWN), KeyUp(SDLK_UP)},
                  {"key 257", "key 259", "key up 257", "key 258", "key 260", "key up 259"}},
        // On a French layout the key in W's place types Z; it still steers forward.
        InputCase{"WasdGoByTheirPlaceOnTheKeyboard",
                  {Key(SDLK_z, false, SDL_SCANCODE_W), Key(SDLK_q, false, SDL_SCANCODE_A),
                   Key(SDLK_s, true, SDL_SCANCODE_S), Key(SDLK_d, false, SDL_SCANCODE_D),
                   KeyUp(SDLK_z, SDL_SCANCODE_W), Key(SDLK_w, false, SDL_SCANCODE_Z)},
                  {"key 119", "key 97", "key 100", "key up 119"}},
        // The dance stage's keys: Q and E by their place (an AZERTY A types Q), Space by its symbol.
        InputCase{"QESpaceForTheDanceStage",
                  {Key(SDLK_a, false, SDL_SCANCODE_Q), Key(SDLK_e, false, SDL_SCANCODE_E), Key(SDLK_SPACE),
                   Key(SDLK_SPACE, true), KeyUp(SDLK_SPACE), KeyUp(SDLK_a, SDL_SCANCODE_Q)},
                  {"key 113", "key 101", "key 32", "key up 32", "key up 113"}},
        InputCase{"EveryKeyPressedIsLetGoToo",
                  {KeyUp(SDLK_ESCAPE), KeyUp(SDLK_BACKSPACE), KeyUp(SDLK_RETURN), KeyUp(SDLK_a)},
                  {"key up 27", "key up 8", "key up 13"}}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// For tests that look at the window's state after a key or a resize rather than at the events that
// come out of it.
class SdlWindowKeys : public sdltest::WindowTest {
 protected:
  // Pushes the key and polls at once, so the window has handled it on return. The resulting events
  // are thrown away.
  void Press(SDL_Keycode k) {
    SDL_Event e = Key(k);
    SDL_PushEvent(&e);
    std::vector<PlatformEvent> out;
    backend->PollEvents(out);
  }
  // Polls the window system's answers until `done` holds; the bound (ten seconds) only stops a
  // broken test, as the window system answers in its own time.
  bool PollUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      std::vector<PlatformEvent> out;
      backend->PollEvents(out);
      // Asked after the poll, so at least one round of events is handled even if the condition
      // already held.
      if (done()) return true;
      SDL_Delay(10);
    }
    return false;
  }
  bool WaitForScreen(int w, int h) {
    // A reference, so the condition sees the sizes that the polling updates.
    const Screen& s = rt.Extension<Screen>();
    return PollUntil([&] { return s.width == w && s.height == h; });
  }
};

TEST_F(SdlWindowKeys, F3TogglesTheOverlayThatShowsTheFrameFigures) {
  OPEN_WINDOW_OR_SKIP();
  rt.Frame(1.0f / 60);
  // Taken before the key, as the picture that the overlay is compared with.
  RgbaImage plain = backend->Capture();
  Press(SDLK_F3);
  EXPECT_TRUE(backend->debugOverlay());
  rt.Frame(1.0f / 60);
  RgbaImage shown = backend->Capture();
  int changed = 0;
  // Looks at the top left 300 x 80 pixels, 24000 in all, and asks for more than 500 changed ones.
  // The tolerance of 4 keeps tiny differences from counting.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 300; ++x)
      changed += !sdltest::Near(sdltest::At(plain, x, y), sdltest::At(shown, x, y), 4);
  EXPECT_GT(changed, 500) << "the overlay's figures are drawn at the top left";
  // One pixel far from the figures must be exactly the same in both pictures, hence the tolerance
  // of 0.
  EXPECT_TRUE(sdltest::Near(sdltest::At(plain, 500, 900), sdltest::At(shown, 500, 900), 0))
      << "and only there";
  Press(SDLK_F3);
  EXPECT_FALSE(backend->debugOverlay());
}

TEST_F(SdlWindowKeys, F12SavesTheNextFrameIntoTheDataFolder) {
  OPEN_WINDOW_OR_SKIP();
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("runway-shots-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Set before the key is pressed, since this is the folder the screenshot must end up in.
  rt.application.persistentDataPath = dir.string();
  TestLogSink log;
  Press(SDLK_F12);
  EXPECT_TRUE(backend->lastScreenshot().empty()) << "nothing before the frame is drawn";
  rt.Frame(1.0f / 60);
  backend->Render(rt);
  ASSERT_FALSE(backend->lastScreenshot().empty());
  std::filesystem::path shot = backend->lastScreenshot();
  EXPECT_EQ(shot.parent_path(), dir);
  EXPECT_THAT(shot.filename().string(), testing::StartsWith("screenshot-"));
  EXPECT_TRUE(log.Contains("Screenshot saved to " + shot.string()));
  // Reading the file back shows that it is a whole picture of the window's size and not merely a
  // name in the log.
  auto image = ReadImageFile(shot.string());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, backend->width());
  EXPECT_EQ(image->height, backend->height());
  std::filesystem::remove_all(dir);
}

TEST_F(SdlWindowKeys, ResizingAndFullscreenKeepBothScreenSizesEqual) {
  OPEN_WINDOW_OR_SKIP();
  const Screen& screen = rt.Extension<Screen>();
  const ui::ScreenSize& uiSize = rt.Extension<ui::ScreenSize>();
  EXPECT_EQ(screen.width, 540);
  EXPECT_EQ(screen.height, 960);

  backend->SetWindowSize(600, 800);
  // The window system answers a resize in its own time, so the test waits for the size instead of
  // checking it at once.
  ASSERT_TRUE(WaitForScreen(600, 800)) << "now " << screen.width << "x" << screen.height;
  // No further wait here: by the time the render size has changed, the size the UI uses must have
  // changed with it.
  EXPECT_EQ(uiSize.width, 600);
  EXPECT_EQ(uiSize.height, 800);
  rt.Frame(1.0f / 60);
  RgbaImage img = backend->Capture();
  EXPECT_EQ(img.width, 600);
  EXPECT_EQ(img.height, 800);

  Press(SDLK_F11);
  // Skips rather than fails where the display refuses fullscreen; the resizing above has been
  // checked by then.
  if (!backend->fullscreen()) GTEST_SKIP() << "this display has no fullscreen";
  // The size of the display is not known, so any change from 600 x 800 counts as its arrival.
  EXPECT_TRUE(PollUntil([&] { return screen.width != 600 || screen.height != 800; }))
      << "the fullscreen size never arrived";
  EXPECT_EQ(uiSize.width, screen.width);
  EXPECT_EQ(uiSize.height, screen.height);
  EXPECT_EQ(screen.width, backend->width());
  Press(SDLK_F11);
  EXPECT_FALSE(backend->fullscreen());
  // Leaving fullscreen must bring back the size set earlier, not the one the window was opened
  // with.
  EXPECT_TRUE(WaitForScreen(600, 800)) << "now " << screen.width << "x" << screen.height;
}

TEST_F(SdlWindowKeys, AClickInTheWindowPressesTheUiButtonUnderIt) {
  OPEN_WINDOW_OR_SKIP();
  // Connects the window's events to the UI, so the clicks pushed below reach the button when a
  // frame runs.
  AttachBackend(rt, *backend, ui::EventSystem::Sink(rt));
  ui::Canvas* canvas = ui::CreateCanvas(rt, "Canvas");
  // Near the top of the window: window rows count from the top, screen rows from the bottom.
  ui::Button* button = ui::CreateButton("play", *ui::CanvasRect(*canvas), "Play",
                                        {.position = {0, -200},
                                         .size = {400, 200},
                                         .anchorMin = {0.5f, 1},
                                         .anchorMax = {0.5f, 1},
                                         .pivot = {0.5f, 1}});
  int clicks = 0;
  button->onClick.AddListener(*button, [&] { ++clicks; });
  rt.Frame(1.0f / 60);
  SDL_Delay(50);
  rt.Frame(1.0f / 60);  // whatever the window system sent is behind us

  // The button spans window rows 100..200 (canvas scale 0.5); its mirror image across the middle
  // is rows 760..860, where nothing is.
  for (int y : {860, 150}) {
    // x = 270 is the middle of the 540 wide window. At scale 0.5 the button's 400 units cover 200
    // pixels, from 170 to 370.
    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, 270, y), up = Button(SDL_MOUSEBUTTONUP, 270, y);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    // Press and release are both in the queue before this frame, and must still make a click.
    rt.Frame(1.0f / 60);
  }
  EXPECT_EQ(clicks, 1);
}

TEST_F(SdlWindowKeys, ArrowsAndWasdSteerTheMoveJoystickUntilLetGoOrTheWindowLosesFocus) {
  OPEN_WINDOW_OR_SKIP();
  // Without this the key events would not reach the event system, and the joystick would have
  // nothing to follow.
  AttachBackend(rt, *backend, ui::EventSystem::Sink(rt));
  FloatingMoveJoy* joystick = BuildMoveJoystick(rt);
  rt.Frame(1.0f / 60);
  SDL_Delay(50);
  rt.Frame(1.0f / 60);  // whatever the window system sent is behind us
  // The input is the state after the step, with all keys still held from earlier steps taken into
  // account.
  struct Step {
    const char* name;
    std::vector<SDL_Event> events;
    Vector2 input;
  };
  // The order matters, since held keys carry over. W alone gives (0, 1); with A added the
  // direction is diagonal and scaled to length 1, so both parts are 0.70711, one over the square
  // root of two. W and A are never let go in the list: the loss of focus alone must bring the
  // joystick back to zero.
  const Step steps[] = {
      {"right arrow", {Key(SDLK_RIGHT)}, {1, 0}},
      {"held, the key repeats", {Key(SDLK_RIGHT, true)}, {1, 0}},
      {"right let go", {KeyUp(SDLK_RIGHT)}, {0, 0}},
      {"W by its place", {Key(SDLK_z, false, SDL_SCANCODE_W)}, {0, 1}},
      {"and A", {Key(SDLK_q, false, SDL_SCANCODE_A)}, {-0.70711f, 0.70711f}},
      {"the window loses focus", {Window(SDL_WINDOWEVENT_FOCUS_LOST)}, {0, 0}},
  };
  for (const Step& s : steps) {
    for (SDL_Event e : s.events) SDL_PushEvent(&e);
    // One frame has to carry the keys all the way from SDL's queue to the joystick.
    rt.Frame(1.0f / 60);
    EXPECT_NEAR(joystick->input.x, s.input.x, 1e-3f) << s.name;
    EXPECT_NEAR(joystick->input.y, s.input.y, 1e-3f) << s.name;
  }
}
