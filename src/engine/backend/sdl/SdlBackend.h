// The window back end: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 on phones, and
// on desktops that offer no core context), drawn by GlRenderer.
//
// PollEvents turns SDL's events into platform events:
//   mouse (left button) and touch     PointerDown / PointerMove / PointerUp in window pixels, origin
//                                     top left; the mouse is pointer 0, fingers 1, 2, ...
//   Escape, a phone's back button     KeyDown keycodes::Back (once per press, not on key repeat)
//   Backspace, Tab, Return, Delete    KeyDown with their codes (repeating while held); typed text
//                                     becomes TextInput
//   the arrows, W A S D and Q E       KeyDown once per press
//   (by position), Space
//   every key above                   KeyUp when let go
//   focus lost or minimised           Pause (once), and Resume when the window is back
//   the window closed                 Quit
// and keeps these for itself: F11 toggles fullscreen, F12 saves a screenshot into the data folder
// (application.persistentDataPath) after the next frame, F3 toggles the debug overlay. Every change
// of the window's size is written to the runtime's Screen and ui::ScreenSize, which stay equal. UI
// layout measures text with the fonts it is drawn with (SdlText installs itself as the measure).
//
// Frames: Render draws (GlRenderer) and presents; with vsync the present waits for the display, and
// the program's loop caps the rate at application.targetFrameRate on top of it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/ImageFile.h"
#include "engine/backend/sdl/SdlText.h"

struct SDL_Window;

namespace engine {

class Runtime;

struct SdlBackendDesc {
  int width = 540;  // window size in screen points; portrait by default
  int height = 960;
  std::string title = "Runway";
  bool vsync = true;
  bool hidden = false;     // no window on screen (benchmarks)
  bool forceGles = false;  // ask for OpenGL ES 3.0 even where core 3.3 is to be had
};

class SdlBackend final : public Backend {
 public:
  // Opens the window for `runtime` (which must outlive the back end). Null, with the reason in
  // `error` and an error line, when there is no display or no usable OpenGL.
  static std::unique_ptr<SdlBackend> Create(Runtime& runtime, const SdlBackendDesc& desc = {},
                                            std::string* error = nullptr);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  const char* Name() const override { return "sdl"; }
  bool IsHeadless() const override { return false; }
  void PollEvents(std::vector<PlatformEvent>& out) override;
  void Render(Runtime& runtime) override;
  void OpenURL(const std::string& url) override;

  // Draws the present state, reads it back from the default framebuffer and shows it: the picture
  // on screen is the one returned. Rows from the top, alpha opaque.
  RgbaImage Capture();
  // Capture() written to `path` as PNG; false (logged) when it cannot be written.
  bool SaveScreenshot(const std::string& path);
  // Where F12 saves: screenshot-<date>-<time>.png in the data folder.
  std::string NextScreenshotPath() const;

  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void SetDebugOverlay(bool on) { overlay_ = on; }
  bool debugOverlay() const { return overlay_; }
  // Resizes the window (screen points); the new size reaches Screen with the next events.
  void SetWindowSize(int width, int height);

  bool isGles() const { return gles_; }
  // The drawable in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  GlRenderer& renderer() { return *renderer_; }
  // The fonts UI text is measured and drawn with.
  SdlText& text() { return *text_; }
  const RenderStats& stats() const { return renderer_->stats(); }
  // CPU milliseconds the last frame's drawing took (submission, not the GPU's work).
  double submitMilliseconds() const { return submitMs_; }
  // The file of the last screenshot saved by F12.
  const std::string& lastScreenshot() const { return lastScreenshot_; }

 private:
  explicit SdlBackend(Runtime& runtime);
  bool Open(const SdlBackendDesc& desc, std::string& why);
  void UpdateSize();
  void UpdateOverlay();
  void Draw();
  RgbaImage ReadFrame() const;
  int FingerPointer(long long finger, bool pressed);

  Runtime& runtime_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<SdlText> text_;
  bool gles_ = false;
  bool videoHeld_ = false;
  bool fullscreen_ = false;
  bool overlay_ = false;
  bool paused_ = false;
  bool mouseDown_ = false;
  int width_ = 0, height_ = 0;
  int windowedWidth_ = 0, windowedHeight_ = 0;  // before fullscreen, in screen points
  float pointScaleX_ = 1, pointScaleY_ = 1;     // drawable pixels per window point
  std::unordered_map<long long, int> fingers_;
  bool shotPending_ = false;
  std::string lastScreenshot_;
  double submitMs_ = 0;
  double frameMsAverage_ = 0;
};

}  // namespace engine
