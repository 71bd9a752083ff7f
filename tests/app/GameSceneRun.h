// The game as a scene test starts it: the stand-ins on the driven clock, a log sink, the packaged
// content loaded on the next frame, and the two scenes run until the first lobby has opened.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "game/GameManager.h"
#include "game/Scenes.h"
#include "platform/ServiceClock.h"
#include "services/ServiceRuntime.h"

struct DrivenServiceClock {
  DrivenServiceClock() { platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven); }
};

struct GameSceneRun : DrivenServiceClock {
  static constexpr float kStep = 1.0f / 60.0f;

  engine::TestLogSink log;
  engine::Runtime rt;
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};

  explicit GameSceneRun(uint64_t seed = 1) : rt{seed} {
    rt.application.contentPath = RUNWAY_CONTENT_DIR;
    rt.content().SetWaitForWorkers(true);
    game::RegisterScenes(rt);
  }

  // True once the game manager has opened the first lobby (at most 8 s of frames).
  bool Start() {
    rt.LoadScene(game::kFirstLoadingScene);
    for (int i = 0; i < 60 * 8 && !Started(); ++i) rt.Frame(kStep);
    return Started();
  }
  static bool Started() { return GameManager::ins() && GameManager::ins()->started(); }
};
