// A window for tests, skipped cleanly where no display can be opened, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/render/Camera.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sdltest {

class WindowTest : public testing::Test {
 protected:
  // Opens the window; false (and the test should skip) when there is no display.
  bool Open(engine::SdlBackendDesc desc = {}) {
    engine::TestLogSink quiet;
#if defined(__SANITIZE_ADDRESS__)
    // GL drivers keep what they allocate for a context until the process ends, in code they unload
    // before the leak check runs, so it cannot tell their memory from a leak: it looks away while a
    // window is open (the same as detect_leaks=0 for these tests alone).
    if (!leaksIgnored_) __lsan_disable();
    leaksIgnored_ = true;
#endif
    backend = engine::SdlBackend::Create(rt, desc, &why);
    return backend != nullptr;
  }
  void TearDown() override {
    backend.reset();
#if defined(__SANITIZE_ADDRESS__)
    if (leaksIgnored_) __lsan_enable();
#endif
  }

  engine::Runtime rt{7};
  std::unique_ptr<engine::SdlBackend> backend;
  std::string why;

 private:
  bool leaksIgnored_ = false;
};

#define OPEN_WINDOW_OR_SKIP(...)                                                \
  do {                                                                          \
    if (!Open(__VA_ARGS__)) GTEST_SKIP() << "no window can be opened: " << why; \
  } while (0)

struct Rgb {
  int r = 0, g = 0, b = 0;
};

inline Rgb At(const engine::RgbaImage& img, int x, int yTop) {
  const uint8_t* p = img.At(x, yTop);
  return {p[0], p[1], p[2]};
}

// Where a world point lands in the image (rows from the top).
struct Pixel {
  int x = 0, y = 0;
};
inline Pixel Project(const engine::Camera& camera, const engine::Vector3& world,
                     const engine::RgbaImage& img) {
  engine::Vector3 s = camera.WorldToScreenPoint(world);
  return {static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y)};
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace sdltest
