// The stage page: the game itself is started (both scenes, the packaged content, the stand-ins on a
// driven clock) and each stage map is shown the way the show switches to it, from the stage camera,
// through the game's own world preview.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Task.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlText.h"
#include "game/GameManager.h"
#include "game/Scenes.h"
#include "game/WorldPreview.h"
#include "lookbook/Lookbook.h"
#include "lookbook/Sheet.h"
#include "platform/ServiceClock.h"
#include "services/ServiceRuntime.h"
#include "world/MapManager.h"

namespace fs = std::filesystem;

namespace lookbook {
namespace {

constexpr float kStep = 1.0f / 60;
constexpr Rgb8 kPage{246, 243, 240}, kInk{60, 44, 56};
// The phone held upright, as the game is played.
constexpr int kWindowW = 540, kWindowH = 960;

class StageRunner : public engine::Component {
 public:
  bool done = false;
  void Show(std::string name) {
    done = false;
    StartTask(Run(std::move(name)));
  }

 private:
  engine::Task Run(std::string name) {
    co_await game::ShowWorldPreview(runtime(), std::move(name));
    done = true;
  }
};

struct Stage {
  const char* preview;
  const char* label;
};
constexpr Stage kStages[] = {{"stage-beach", "Beach"},
                             {"stage-city", "City"},
                             {"stage-classroom", "Classroom"},
                             {"stage-dreamworld", "Dream world"},
                             {"stage-noel", "Noel"}};

}  // namespace

bool WriteStageSheet(const Settings& s, engine::SdlText& text, std::vector<std::string>& pages) {
  const auto started = std::chrono::steady_clock::now();
  // The run's preference store lives in a folder of its own, removed at the end.
  std::error_code ec;
  const fs::path data = fs::temp_directory_path() / ("runway-lookbook-" + std::to_string(::getpid()));
  fs::create_directories(data, ec);
  bool ok = false;
  {
    platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
    engine::Runtime rt(7);
    rt.application.contentPath = s.contentDir;
    rt.application.persistentDataPath = data.string();
    Vemko::Utilities::ServiceRuntime::Scope scope{rt};
    rt.content().SetWaitForWorkers(true);
    auto window = OpenWindow(rt, s, kWindowW, kWindowH);
    if (!window) return false;
    game::RegisterScenes(rt);
    rt.LoadScene(game::kFirstLoadingScene);
    auto startedGame = [] { return GameManager::ins() && GameManager::ins()->started(); };
    for (int i = 0; i < 60 * 20 && !startedGame(); ++i) rt.Frame(kStep);
    if (!startedGame()) {
      std::fprintf(stderr, "runway-lookbook: the game did not start\n");
    } else {
      auto* runner = rt.CreateObject("Lookbook")->AddComponent<StageRunner>();
      const int cellW = kWindowW * 2 / 3, cellH = kWindowH * 2 / 3, gap = 12, headerH = 40, labelH = 24;
      const int count = static_cast<int>(std::size(kStages));
      Sheet sheet(count * cellW + (count + 1) * gap, headerH + cellH + labelH + gap, kPage);
      sheet.Label(text, "Stage maps from the stage camera", gap, 10, sheet.width() - 2 * gap, 18, kInk, true);
      ok = true;
      for (int i = 0; i < count; ++i) {
        // One map at a time, as the show has it: the one shown before goes away.
        if (MapManager* map = MapManager::ins())
          for (auto* slot : {&map->classRoom, &map->beach, &map->dreamWorld, &map->city, &map->noel})
            if (engine::SceneObject* shown = slot->get()) shown->SetActive(false);
        runner->Show(kStages[i].preview);
        for (int f = 0; f < 60 * 12 && !runner->done; ++f) rt.Frame(kStep);
        // Half a second of the scenery moving, as the show sees it once switched.
        for (int f = 0; f < 30; ++f) rt.Frame(kStep);
        if (!runner->done) {
          std::fprintf(stderr, "runway-lookbook: %s did not show\n", kStages[i].preview);
          ok = false;
        }
        engine::RgbaImage shot = window->Capture();
        const int x = gap + i * (cellW + gap);
        sheet.Draw(shot, x, headerH, cellW, cellH);
        sheet.Label(text, kStages[i].label, x, headerH + cellH + 4, cellW, 16, kInk, true);
      }
      const std::string path = (fs::path(s.outDir) / "stages.png").string();
      ok = sheet.Save(path) && ok;
      if (ok) pages.push_back(path);
    }
    rt.SendApplicationQuit();
  }
  fs::remove_all(data, ec);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("stages: %zu maps, %.1f s\n", std::size(kStages), seconds);
  return ok;
}

}  // namespace lookbook
