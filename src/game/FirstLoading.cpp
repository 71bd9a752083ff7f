#include "game/FirstLoading.h"

#include "catalogue/ScriptableData.h"
#include "core/Yielders.h"
#include "engine/Log.h"
#include "engine/SoundClips.h"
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
  // The game scene's sounds are made while the bar fills, not in the frame that builds that scene.
  engine::SoundClips::PrepareAll();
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
  const engine::Time* t = &runtime().time;
  for (;;) {
    // Nothing is asked for again on its own: a load that is still running goes on while the panel
    // shows, and only a failed one is worth the player's Retry.
    const double deadline = t->unscaledTime + kRequestBound;
    co_await engine::WaitUntil(
        [&, t] { return loaded() || t->unscaledTime >= deadline || loader->FailedCount() > 0; });
    if (loaded()) break;
    const std::string failed = loader->NamesOf(ScriptableData::SlotState::Failed);
    if (!failed.empty()) engine::Log::Error("FirstLoading: these catalogues could not be loaded: " + failed);
    const std::string loading = loader->NamesOf(ScriptableData::SlotState::Loading);
    if (!loading.empty() && t->unscaledTime >= deadline)
      engine::Log::Warning("FirstLoading: catalogues still loading after 15 s: " + loading);
    if (errorPanel) errorPanel->SetActive(true);
    retryPressed_ = false;
    // Loads go on behind the panel; it says what is still missing as they arrive.
    while (!loaded() && !retryPressed_) {
      ShowProblem(*loader);
      co_await engine::NextFrame();
    }
    if (loaded()) break;
    loader->Retry();
  }
  if (errorPanel) errorPanel->SetActive(false);
}

void FirstLoading::ShowProblem(const ScriptableData& loader) {
  const std::string failed = loader.NamesOf(ScriptableData::SlotState::Failed);
  const std::string loading = loader.NamesOf(ScriptableData::SlotState::Loading);
  std::string text;
  if (!failed.empty()) text = "Some of the game's data could not be loaded (" + failed + ").\nTap Retry.";
  if (!loading.empty()) {
    if (!text.empty()) text += "\n";
    text += "Still loading (" + loading + ")...";
  }
  if (errorText && errorText->GetText() != text) errorText->SetText(text);
}
