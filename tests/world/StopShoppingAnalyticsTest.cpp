/*
 * Checks which analytics lines a call to StopShopping leaves behind for different saved play
 * times. The fixture ties the service clock to the runtime's unscaled time and runs frames until
 * the Firebase manager reports itself initialised. The test can then clear the log, stop the
 * shopping, run one frame and count the matching lines.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ServiceClock.h"
#include "platform/firebase/Analytics.h"
#include "platform/firebase/FirebaseApp.h"
#include "services/FirebaseManager.h"
#include "services/GameSettings.h"
#include "services/MainThreadDispatcher.h"
#include "world/StoreFixture.h"

namespace {
void ResetServices() {
  Vemko::GameSettings::ResetInstance();
  platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
  platform::firebase::FirebaseApp::Reset();
  platform::firebase::Analytics::Reset();
  Vemko::Utilities::MainThreadDispatcher::ClearQueue();
}

int Logged(const std::string& needle) {
  auto lines = platform::firebase::Analytics::LoggedLines();
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

struct Analytics : store_test::StoreFixture {
  void SetUp() override {
    ResetServices();
    StoreFixture::SetUp();
    rt.AddHook(engine::HookSlot::Clocks, [this] { platform::ServiceClock::Instance().Advance(rt.time.unscaledTime); });
    Vemko::Utilities::MainThreadDispatcher::Instance();
    auto* fm = rt.CreateObject("FirebaseManager")->AddComponent<Vemko::Firebase::FirebaseManager>();
    // At most 300 frames of 1/60 s, about 5 seconds of runtime. The assertion below turns a
    // start-up that does not finish into a failure instead of an endless loop.
    for (int i = 0; i < 300 && !fm->IsInitialized(); ++i) rt.Frame(1 / 60.f);
    ASSERT_TRUE(fm->IsInitialized());
  }
  void TearDown() override { ResetServices(); }
};
}  // namespace

TEST_F(Analytics, StoppingTheShoppingLogsThePodiumAndTheNinthCheckpointOnlyOnTheFirstLevel) {
  struct Case {
    int playTime;
    int checkpoint;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playTime);
    // The expected counts are per case, so the log is emptied first; otherwise the podium count
    // would grow from case to case.
    platform::firebase::Analytics::Reset();
    data->playerData.playTime = c.playTime;
    map->StopShopping();
    rt.Frame(1 / 60.f);  // the analytics send in the next frame
    EXPECT_EQ(Logged("level_podium"), 1);
    EXPECT_EQ(Logged("checkpoint_01_09"), c.checkpoint);
  }
}
