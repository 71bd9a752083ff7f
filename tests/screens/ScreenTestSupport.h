// A game-scene stand-in for the screen tests: a screen manager with the framework's panels, screens
// that count the work they run, frames of fixed length.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/Content.h"
#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiBuilder.h"
#include "screens/framework/FrameworkScreens.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/UICanvas.h"
#include "screens/framework/UIManager.h"

namespace screens_test {

constexpr float kFrame = 1.0f / 60.0f;

inline void Frames(engine::Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.Frame(kFrame);
}
inline void Seconds(engine::Runtime& rt, float s) { Frames(rt, static_cast<int>(s / kFrame + 0.5f)); }

// Counts its own open and close work, as a real screen's set-up or level-start count would.
class CountingScreen : public UICanvas {
 public:
  int opened = 0;
  int closed = 0;
  std::vector<std::string>* journal = nullptr;

 protected:
  void Opened() override {
    ++opened;
    if (journal) journal->push_back("open " + gameObject()->name);
  }
  void Closed() override {
    ++closed;
    if (journal) journal->push_back("close " + gameObject()->name);
  }
};

// A screen on a canvas of its own, hidden, optionally with a close button that closes it.
inline CountingScreen* AddScreen(engine::Runtime& rt, UIManager& ui, CanvasID id, int sortingOrder,
                                 bool closeButton) {
  engine::ui::Canvas* canvas = engine::ui::CreateCanvas(
      rt, std::string(ToString(id)), engine::ui::RenderMode::ScreenSpaceOverlay, sortingOrder);
  auto* screen = canvas->gameObject()->AddComponent<CountingScreen>();
  if (closeButton) {
    engine::ui::Button* b = engine::ui::CreateButton("CloseButton", *engine::ui::CanvasRect(*canvas), "x");
    b->onClick.AddListener(*screen, [](CountingScreen& s) { s.OnClose(); });
    screen->backButton = b;
  }
  canvas->gameObject()->SetActive(false);
  ui.Register(id, screen);
  return screen;
}

struct Game {
  engine::Runtime rt;
  UIManager* ui = nullptr;
  std::vector<std::string> calls;  // what the framework asked of sounds, ads, judging and rating

  Game() {
    auto& c = rt.Extension<ScreenCalls>();
    c.playClickSound = [this] { calls.push_back("click"); };
    c.playDrumSound = [this] { calls.push_back("drum"); };
    c.showMRECAd = [this](bool show) { calls.push_back(show ? "mrec on" : "mrec off"); };
    c.judgeAll = [this] { calls.push_back("judge"); };
    c.showRatePopup = [this] { calls.push_back("rate"); };
    ui = rt.CreateObject("UIManager")->AddComponent<UIManager>();
    screens::BuildScreenFramework(rt, *ui);
    rt.Frame(kFrame);
  }
  // Runs frames until the locale tables are in; each frame waits for the workers, so the result
  // never depends on how fast they read.
  static bool Locales(engine::Runtime& rt) {
    rt.content().SetWaitForWorkers(true);
    auto& loc = rt.Extension<engine::Localization>();
    loc.InitializeAsync();
    for (int i = 0; i < 5000 && !loc.IsInitialized(); ++i) {
      rt.Frame(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return loc.IsInitialized();
  }
  bool WaitForLocales() { return Locales(rt); }
};

}  // namespace screens_test
