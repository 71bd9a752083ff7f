/*
 * Dresses the display figure from a preset and follows a change with a delayed, randomly picked
 * animation. Loading and waiting are left to Character; only the tinted hair takes its own path,
 * ending in WearClothes with this figure's material and handles.
 */
#include "characters/AchieModel.h"

#include "catalogue/Item.h"
#include "catalogue/StyleData.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

void AchieModel::WearClothes(HairType type, const engine::Color& colour) {
  WearTintedHair(type, colour, hairMaterial, currentHair, hairItem);
}

engine::Task AchieModel::ie_WearPreset(HairType type, engine::Color colour) {
  // The cast holds because the wait task hands back the very figure it was started on.
  return ie_WearWhenLoaded(
      type, [type, colour](Character& c) { static_cast<AchieModel&>(c).WearClothes(type, colour); });
}

void AchieModel::WearPlayerPreset(const StyleData* data) {
  // Here true starts the shoe task even when the preset names no shoe.
  StartPreset(data, true,
              [this](HairType type, engine::Color colour) { return ie_WearPreset(type, colour); });
}

void AchieModel::ChangeSelf(const StyleData* data) {
  WearPlayerPreset(data);
  static const char* const kStates[] = {"Dance", "Cheer", "Jump", "Excited", "Cute"};
  // The upper bound equals the length of the list, so both must change together.
  PlayLater(kStates[runtime().random.Range(0, 5)]);
}

void AchieModel::ChangeAnim() {
  static const char* const kStates[] = {"Dance", "Cheer", "Jump", "Excited", "Move", "Cute"};
  PlayLater(kStates[runtime().random.Range(0, 6)]);
}

// A newer change replaces the animation still waiting, so quick changes play only the last one.
void AchieModel::PlayLater(std::string state) {
  if (pendingAnim_.task.IsRunning()) StopTask(pendingAnim_.task);
  pendingAnim_.task = StartTask(ie_PlayLater(std::move(state)));
}

engine::Task AchieModel::ie_PlayLater(std::string state) {
  // Real time: the lobby plays it while the game's time scale may be 0.
  co_await engine::WaitForSecondsRealtime(kAnimDelay);
  RefreshAnim(state);
}

void AchieModel::OnRemap(const engine::Remap& remap) {
  Character::OnRemap(remap);
  remap(currentHair);
  remap(hairItem);
}
