/*
 * Opens a window with an OpenGL context, turns SDL events into platform events, and draws and
 * saves frames. Create opens everything and then joins the text rasteriser to the renderer; a
 * backend that opened only in part is taken down by the destructor. The drawable's pixel size is
 * the common measure: UpdateSize stores it and passes it to the runtime, events are scaled to it,
 * and drawing and reading frames use it. A frame is drawn, read back if a picture is wanted, and
 * only then swapped to the screen.
 */
#include "engine/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/TaskScheduler.h"
#include "engine/Tween.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiCommon.h"

namespace engine {
namespace {

// The platform key code of an SDL key, 0 for keys the game does not read. Letters go by their place
// on the keyboard so WASD steer on every layout.
int KeyCode(SDL_Keycode sym, SDL_Scancode scan) {
  // The symbol is tried first and the place on the keyboard second. On a French layout the key in
  // the W position sends the symbol z, which is not listed here, and so reaches the scancode
  // switch and steers as W.
  switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return keycodes::Back;
    case SDLK_BACKSPACE: return keycodes::Backspace;
    case SDLK_TAB: return keycodes::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return keycodes::Return;
    case SDLK_DELETE: return keycodes::Delete;
    case SDLK_LEFT: return keycodes::Left;
    case SDLK_RIGHT: return keycodes::Right;
    case SDLK_UP: return keycodes::Up;
    case SDLK_DOWN: return keycodes::Down;
    case SDLK_SPACE: return keycodes::Space;
    default: break;
  }
  switch (scan) {
    case SDL_SCANCODE_W: return keycodes::W;
    case SDL_SCANCODE_A: return keycodes::A;
    case SDL_SCANCODE_S: return keycodes::S;
    case SDL_SCANCODE_D: return keycodes::D;
    case SDL_SCANCODE_Q: return keycodes::Q;
    case SDL_SCANCODE_E: return keycodes::E;
    default: return 0;
  }
}

// Makes a window and a current context of the asked kind, either ES 3.0 or 3.3 core. On failure it
// destroys what it made, sets both back to null and leaves the reason in why, so the caller can
// try again with the other kind.
bool CreateContext(SDL_Window*& window, SDL_GLContext& context, const SdlBackendDesc& desc, bool es,
                   std::string& why) {
  // Attributes stay set between calls, so a second attempt starts from SDL's defaults. They must
  // be in place before the window is created, as its pixel format can depend on them.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // With high DPI allowed the drawable can have more pixels than the window has points; UpdateSize
  // works out the ratio.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                 (desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            std::max(1, desc.width), std::max(1, desc.height), flags);
  if (!window) {
    why = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  context = SDL_GL_CreateContext(window);
  if (!context) {
    why = std::string("no OpenGL ") + (es ? "ES 3.0" : "3.3 core") + " context: " + SDL_GetError();
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
  }
  // epoxy asks the current context for its version, so this has to come first.
  SDL_GL_MakeCurrent(window, context);
  int version = epoxy_gl_version();
  // A driver may hand out another context than the one asked for. The version is ten times the
  // major plus the minor, so desktop 3.1 is 31, below 33, and is refused; the first test refuses
  // desktop GL where ES was wanted and the reverse.
  if (epoxy_is_desktop_gl() == es || version < (es ? 30 : 33)) {
    why = std::string("the OpenGL context is ") + (epoxy_is_desktop_gl() ? "" : "ES ") +
          std::to_string(version / 10) + "." + std::to_string(version % 10);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    return false;
  }
  return true;
}

}  // namespace

SdlBackend::SdlBackend(Runtime& runtime) : runtime_(runtime) {}

std::unique_ptr<SdlBackend> SdlBackend::Create(Runtime& runtime, const SdlBackendDesc& desc,
                                               std::string* error) {
  std::unique_ptr<SdlBackend> b(new SdlBackend(runtime));
  std::string why;
  // When this fails, the destructor of b gives back whatever Open had already taken, and the
  // caller gets null with the reason.
  if (!b->Open(desc, why)) {
    Log::Error("SdlBackend: " + why);
    if (error) *error = why;
    return nullptr;
  }
  // Comes after Open because the renderer must exist to be given its text sources.
  b->text_ = std::make_unique<SdlText>();
  b->text_->InstallAsMeasure(runtime);
  b->renderer_->resources().SetTextRasteriser(
      [text = b->text_.get()](std::string_view s, int pixels, bool bold, bool italic) {
        return text->Render(s, pixels, bold, italic);
      });
  b->renderer_->SetGlyphSource(b->text_->AsGlyphSource());
  // Gives Screen and the UI a real size before the first frame, without waiting for a resize
  // event.
  b->UpdateSize();
  Log::Info(std::string("SdlBackend: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + std::to_string(b->width_) + "x" +
            std::to_string(b->height_) + " pixels");
  return b;
}

bool SdlBackend::Open(const SdlBackendDesc& desc, std::string& why) {
  // Touch arrives as touch; the mouse is not made into a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Leaves the X11 desktop compositor running; by default SDL asks it to step aside for the
  // window.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SIGINT and SIGTERM are the runtime's (QuitSignals.h), the same with a window or without.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    why = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return false;
  }
  // Noted at once, so that the destructor releases the subsystems even if a later step here fails.
  videoHeld_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy"))
    Log::Warning(std::string("SdlBackend: no display; drawing off screen (SDL's ") + driver +
                 " video driver), so frames are seen only in screenshots");
#if defined(__ANDROID__)
  bool es = true;
#else
  bool es = desc.forceGles;
#endif
  SDL_GLContext context = nullptr;
  bool made = CreateContext(window_, context, desc, es, why);
  // The first attempt has cleaned up after itself, so ES starts with a new window. Its reason is
  // kept aside because the second attempt may overwrite why; if both fail, the caller sees the ES
  // one.
  if (!made && !es) {
    std::string coreWhy = why;
    made = CreateContext(window_, context, desc, true, why);
    if (made) {
      Log::Warning("SdlBackend: " + coreWhy + "; drawing with OpenGL ES 3.0 instead");
      es = true;
    }
  }
  if (!made) return false;
  context_ = context;
  gles_ = es;
  // Acts on the current context, so it follows CreateContext. A refusal is not an error, and it is
  // logged only if vsync was asked for.
  if (SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0) != 0 && desc.vsync)
    Log::Info(std::string("SdlBackend: no vsync here (") + SDL_GetError() +
              "); the frame cap alone paces frames");
  renderer_ = std::make_unique<GlRenderer>(es);
  // The window and context are already in the members here, so returning false leaves them to the
  // destructor.
  if (!renderer_->ok()) {
    why = "the shaders do not build on this OpenGL (see the lines above)";
    return false;
  }
  return true;
}

// Also runs for a backend that opened only in part, hence the tests. Things go in the reverse
// order of their making: renderer, text, context, window, then SDL's subsystems.
SdlBackend::~SdlBackend() {
  // Another context may be current by now, and the renderer's GL objects must be deleted in their
  // own.
  if (context_) SDL_GL_MakeCurrent(window_, context_);
  renderer_.reset();  // frees GL objects, so the context must still be there
  text_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoHeld_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Reads the size in pixels and in window points. A drawable 1600 wide in a window 800 wide gives a
// scale of 2, so a click at 100 points lands on pixel 200.
void SdlBackend::UpdateSize() {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  SDL_GetWindowSize(window_, &ww, &wh);
  // At least one pixel, so that later sizes and ratios do not meet a zero.
  width_ = std::max(1, pw);
  height_ = std::max(1, ph);
  pointScaleX_ = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
  pointScaleY_ = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.0f;
  Screen& screen = runtime_.Extension<Screen>();
  ui::ScreenSize& uiSize = runtime_.Extension<ui::ScreenSize>();
  screen.width = uiSize.width = width_;
  screen.height = uiSize.height = height_;
}

void SdlBackend::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  // Must be read before the switch, because afterwards the window has the desktop's size.
  if (on) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  // The desktop kind of fullscreen keeps the display's video mode. If the switch fails,
  // fullscreen_ stays as it was and the next call can try again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("SdlBackend: cannot ") + (on ? "enter" : "leave") +
                 " fullscreen: " + SDL_GetError());
    return;
  }
  fullscreen_ = on;
  // Without a window manager nobody gives the window its old size back.
  if (!on && windowedWidth_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  UpdateSize();
}

// Takes window points, not pixels. The stored pixel size follows when PollEvents meets the
// resulting size event.
void SdlBackend::SetWindowSize(int width, int height) {
  SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
}

// Gives each finger a small pointer id from 1 up, as 0 is the mouse. Only a press creates one; a
// move or lift of an unknown finger gets -1, and the caller drops it.
int SdlBackend::FingerPointer(long long finger, bool pressed) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!pressed) return -1;
  int id = 1;
  // Looks for the lowest id not in use. With 1 and 3 taken, 1 fails, 2 is free, and the break
  // leaves before the loop can count on to 3.
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [f, p] : fingers_) taken = taken || p == id;
    if (!taken) break;
  }
  fingers_[finger] = id;
  return id;
}

void SdlBackend::PollEvents(std::vector<PlatformEvent>& out) {
  using T = PlatformEvent::Type;
  auto pointer = [&](T type, float x, float y, int id) {
    PlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.pointerId = id;
    out.push_back(e);
  };
  auto simple = [&](T type) {
    PlatformEvent e;
    e.type = type;
    out.push_back(e);
  };
  auto key = [&](T type, int code) {
    PlatformEvent e;
    e.type = type;
    e.key = code;
    out.push_back(e);
  };
  // Passes on changes only. Minimising can bring both a minimised and a focus-lost event, and the
  // game still gets one Pause.
  auto pause = [&](bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    simple(paused ? T::Pause : T::Resume);
  };

  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING: simple(T::Quit); break;
      case SDL_APP_WILLENTERBACKGROUND: pause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: pause(false); break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED: pause(true); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED: pause(false); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
          case SDL_WINDOWEVENT_CLOSE: simple(T::Quit); break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events that SDL makes from touch are skipped, since the finger events below
        // already report the same touch.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = ev.type == SDL_MOUSEBUTTONDOWN;
        pointer(mouseDown_ ? T::PointerDown : T::PointerUp, static_cast<float>(ev.button.x) * pointScaleX_,
                static_cast<float>(ev.button.y) * pointScaleY_, 0);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        // Moves are sent whether or not the button is down, so hovering reaches the game too.
        pointer(T::PointerMove, static_cast<float>(ev.motion.x) * pointScaleX_,
                static_cast<float>(ev.motion.y) * pointScaleY_, 0);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int id = FingerPointer(static_cast<long long>(ev.tfinger.fingerId), ev.type == SDL_FINGERDOWN);
        if (id < 0) break;
        T type = ev.type == SDL_FINGERDOWN ? T::PointerDown
                 : ev.type == SDL_FINGERUP ? T::PointerUp
                                           : T::PointerMove;
        // SDL gives finger positions as fractions of the window, so 0.5 on a drawable 1280 wide is
        // pixel 640; the mouse's point scale does not apply.
        pointer(type, ev.tfinger.x * static_cast<float>(width_), ev.tfinger.y * static_cast<float>(height_),
                id);
        // Only after the PointerUp has used the id; from here on the next finger may get it.
        if (ev.type == SDL_FINGERUP) fingers_.erase(static_cast<long long>(ev.tfinger.fingerId));
        break;
      }
      case SDL_KEYDOWN: {
        SDL_Keycode k = ev.key.keysym.sym;
        bool repeat = ev.key.repeat != 0;
        // Function keys are looked at only when the key has no game code, so they are handled here
        // and do not reach the game.
        if (int code = KeyCode(ev.key.keysym.sym, ev.key.keysym.scancode); code != 0) {
          // Back and the steering keys once per press; the editing keys repeat while held.
          bool editing = code == keycodes::Backspace || code == keycodes::Tab || code == keycodes::Return ||
                         code == keycodes::Delete;
          if (!repeat || editing) key(T::KeyDown, code);
        } else if (k == SDLK_F11 && !repeat) {
          SetFullscreen(!fullscreen_);
        } else if (k == SDLK_F12 && !repeat) {
          // Only a note for the next Render, which takes the picture once a whole frame is drawn.
          shotPending_ = true;
        } else if (k == SDLK_F3 && !repeat) {
          overlay_ = !overlay_;
        }
        break;
      }
      case SDL_KEYUP:
        if (int code = KeyCode(ev.key.keysym.sym, ev.key.keysym.scancode); code != 0) key(T::KeyUp, code);
        break;
      // Typed text comes apart from the key codes, after layout and input method have had their
      // say, so one key press can yield both a KeyDown and a TextInput.
      case SDL_TEXTINPUT: {
        PlatformEvent e;
        e.type = T::TextInput;
        e.text = ev.text.text;
        out.push_back(std::move(e));
        break;
      }
      default: break;
    }
  }
}

void SdlBackend::UpdateOverlay() {
  if (!overlay_) {
    // Clears the lines on each frame while the overlay is off, or the last ones would stay on
    // screen.
    renderer_->SetOverlayLines({});
    return;
  }
  double ms = runtime_.time.unscaledDeltaTime * 1000.0;
  // A running average that keeps the numbers readable: at 16 ms, one frame of 26 ms moves it to
  // 14.4 + 2.6 = 17. The first frame is taken as it is, and nothing is added while the overlay is
  // off.
  frameMsAverage_ = frameMsAverage_ <= 0 ? ms : frameMsAverage_ * 0.9 + ms * 0.1;
  char line[96];
  std::vector<std::string> lines;
  std::snprintf(line, sizeof line, "frame %.1f ms (%.0f fps), drawing %.2f ms", frameMsAverage_,
                frameMsAverage_ > 0 ? 1000.0 / frameMsAverage_ : 0.0, submitMs_);
  lines.emplace_back(line);
  // The overlay is built before the frame is rendered, so these counts and submitMs_ describe the
  // frame before.
  const RenderStats& s = renderer_->stats();
  lines.push_back("draw calls " + std::to_string(s.drawCalls) + " (" + std::to_string(s.instances) +
                  " instances, " + std::to_string(s.uiGraphics) + " UI graphics)");
  lines.push_back("scene objects " + std::to_string(runtime_.ObjectCount()));
  lines.push_back("frame tasks " + std::to_string(runtime_.tasks().RunningCount()));
  lines.push_back("tweens " + std::to_string(runtime_.tweens().Count()));
  renderer_->SetOverlayLines(std::move(lines));
}

// Draws into the back buffer and leaves the swap to the caller, so the frame can still be read.
void SdlBackend::Draw() {
  SDL_GL_MakeCurrent(window_, context_);
  UpdateOverlay();
  // Timed around the renderer's call alone. It is time on the CPU; the graphics card may still be
  // working when it ends.
  auto start = std::chrono::steady_clock::now();
  renderer_->Render(runtime_, width_, height_);
  submitMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void SdlBackend::Render(Runtime&) {
  Draw();
  // Has to sit between drawing and swapping, as the back buffer's contents are undefined after a
  // swap.
  if (shotPending_) {
    // Cleared before the write, so a disk error costs one error line rather than a new attempt
    // every frame.
    shotPending_ = false;
    std::string path = NextScreenshotPath();
    if (WritePng(path, ReadFrame())) {
      lastScreenshot_ = path;
      Log::Info("Screenshot saved to " + path);
    }
  }
  SDL_GL_SwapWindow(window_);
}

RgbaImage SdlBackend::ReadFrame() const {
  RgbaImage img;
  img.width = width_;
  img.height = height_;
  img.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
  std::vector<uint8_t> rows(img.pixels.size());
  // Binds the window's own framebuffer, in case the renderer left another one bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Rows come without padding between them, which the stride below counts on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's rows start at the bottom; images start at the top.
  size_t stride = static_cast<size_t>(width_) * 4;
  // With a height of 3, image row 0 is copied from GL row 2, row 1 from 1 and row 2 from 0.
  for (int y = 0; y < height_; ++y)
    std::copy_n(rows.data() + stride * (height_ - 1 - y), stride, img.pixels.data() + stride * y);
  // The alpha in the framebuffer is whatever blending left there; without this, parts of the saved
  // picture could be see-through.
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

// Draws a frame of its own instead of reading the last one, which is gone after its swap, and then
// shows it like any other.
RgbaImage SdlBackend::Capture() {
  Draw();
  RgbaImage img = ReadFrame();
  SDL_GL_SwapWindow(window_);
  return img;
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
  // Capture draws, so the statistics and submitMs_ read below belong to the frame in the picture.
  bool ok = WritePng(path, Capture());
  const RenderStats& s = renderer_->stats();
  char own[32];
  // The part of the frame's time that the renderer does not count as glMilliseconds: 5.00 less
  // 3.20 is shown as 1.80.
  std::snprintf(own, sizeof own, "%.2f", submitMs_ - s.glMilliseconds);
  Log::Info("SdlBackend: the frame saved took " + std::to_string(s.drawCalls) + " draw calls (" +
            std::to_string(s.instances) + " instances, " + std::to_string(s.outlinePasses) +
            " outline passes, " + std::to_string(s.shadows) + " shadows) and " + own +
            " ms of the renderer's own CPU time");
  return ok;
}

std::string SdlBackend::NextScreenshotPath() const {
  namespace fs = std::filesystem;
  // Without a data folder, pictures go to the current directory.
  fs::path folder = runtime_.application.persistentDataPath.empty()
                        ? fs::current_path()
                        : fs::path(runtime_.application.persistentDataPath);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  fs::path file = folder / (std::string("screenshot-") + stamp + ".png");
  // The stamp has a resolution of one second, so a second picture within it gets the ending -2,
  // the next -3, and no existing file is overwritten.
  for (int n = 2; fs::exists(file); ++n)
    file = folder / (std::string("screenshot-") + stamp + "-" + std::to_string(n) + ".png");
  return file.string();
}

// Hands the address to whatever the system opens it with; a failure is only logged, and the caller
// is not told.
void SdlBackend::OpenURL(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) Log::Warning("SdlBackend: cannot open " + url + ": " + SDL_GetError());
}

}  // namespace engine
