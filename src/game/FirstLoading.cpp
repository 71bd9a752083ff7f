#include "game/FirstLoading.h"

#include "catalogue/ScriptableData.h"
#include "core/Yielders.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/UiTweens.h"

void FirstLoading::OnOpen() {
  if (engine::ui::Image* bar = fillImg.get()) bar->gameObject()->SetActive(true);
  if (errorPanel) errorPanel->SetActive(false);
  if (engine::ui::Button* b = retryButton.get())
    b->onClick.AddListener(*this, [](FirstLoading& f) { f.Retry(); });
  StartTask(ie_FakeLoading());
}

void FirstLoading::SetPercent(float to, float time) {
  if (engine::ui::Image* bar = fillImg.get()) engine::ui::DOFillAmount(*bar, to, time).SetEase(engine::Ease::Linear);
}

void FirstLoading::Retry() {
  retryPressed_ = true;
  if (errorPanel) errorPanel->SetActive(false);
}

engine::Task FirstLoading::ie_FakeLoading() {
  SetPercent(0.25f, 0.5f);
  co_await Yielders::Get(0.1f);
  if (ScriptableData* data = ScriptableData::ins()) data->StartLoading();
  co_await Yielders::Get(1.5f);
  SetPercent(0.45f, 1.0f);
  co_await Yielders::Get(1.5f);
  SetPercent(0.7f, 1.5f);
  co_await ie_WaitForCatalogues();
  runtime().LoadScene(nextScene);
}

engine::Task FirstLoading::ie_WaitForCatalogues() {
  ScriptableData* data = ScriptableData::ins();
  if (!data) {
    engine::Log::Error("FirstLoading: there is no ScriptableData to load the catalogues");
    co_return;
  }
  engine::Handle<ScriptableData> loader(data);
  auto loaded = [loader] { return !loader || loader->AllLoaded(); };
  for (int attempt = 1;; ++attempt) {
    double deadline = runtime().time.unscaledTime + kRequestBound;
    const engine::Time* t = &runtime().time;
    co_await engine::WaitUntil([&, t] {
      return loaded() || t->unscaledTime >= deadline || (attempt > 1 && loader && loader->FailedCount() > 0);
    });
    if (loaded()) co_return;
    std::string missing = loader->MissingNames();
    if (attempt == 1) {
      engine::Log::Warning("FirstLoading: catalogues still missing after 15 s, asking again: " + missing);
      loader->Retry();
      continue;
    }
    engine::Log::Error("FirstLoading: these catalogues could not be loaded: " + missing);
    if (errorText) errorText->SetText("Some of the game's data could not be loaded (" + missing + ").\nTap Retry.");
    if (errorPanel) errorPanel->SetActive(true);
    retryPressed_ = false;
    co_await engine::WaitUntil([this] { return retryPressed_; });
    loader->Retry();
    attempt = 1;  // counted up to 2 by the loop: no automatic retry after a player's
  }
}
