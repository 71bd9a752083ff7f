#include "world/PerformStage.h"

#include <cstdio>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"

namespace {
constexpr float kCloudDrift = 0.6f;     // local x over one crossing
constexpr float kCloudBob = 0.1f;       // the most local y changes over one crossing, either way
constexpr float kCloudSeconds = 500;
constexpr float kWheelSeconds = 50;     // one turn, over and over
constexpr float kTrainSeconds = 150;
constexpr float kTrainTurn = -120;      // degrees about the vertical

std::string VectorText(const engine::Vector3& v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return text;
}
}  // namespace

void BackgroundItem::Start() { RecordOrigin(); }

void BackgroundItem::RecordOrigin() {
  if (originRecorded_) return;
  originRecorded_ = true;
  originPos = transform().localPosition();
  originRot = transform().localEulerAngles();
  engine::Log::Info("bgitm :" + VectorText(originPos));
}

void BackgroundItem::ActivateMovement() {
  // A stage shown before the item ever started still has its placed pose to record.
  RecordOrigin();
  // The previous show's tweens would pull against the new ones.
  CancelMovement();
  transform().SetLocalPosition(originPos);
  transform().SetLocalEulerAngles(originRot);
}

void BackgroundItem::CancelMovement() { engine::DOKill(transform()); }

void BgItem_Cloud::ActivateMovement() {
  BackgroundItem::ActivateMovement();
  float bob = runtime().random.Range(-kCloudBob, kCloudBob);
  engine::DOLocalMoveX(transform(), originPos.x + kCloudDrift, kCloudSeconds).SetEase(engine::Ease::Linear);
  engine::DOLocalMoveY(transform(), originPos.y + bob, kCloudSeconds).SetEase(engine::Ease::Linear);
}

void BgItem_FerrisWheel::ActivateMovement() {
  BackgroundItem::ActivateMovement();
  engine::DOLocalRotate(transform(), {0, 0, 360}, kWheelSeconds, engine::RotateMode::FastBeyond360)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
}

void BgItem_SkyTrain::ActivateMovement() {
  BackgroundItem::ActivateMovement();
  engine::DOLocalRotate(transform(), {0, kTrainTurn, 0}, kTrainSeconds, engine::RotateMode::FastBeyond360)
      .SetEase(engine::Ease::Linear);
}

void PerformStage::ActivateBackground() {
  for (auto& item : listItem)
    if (BackgroundItem* i = item.get()) i->ActivateMovement();
}

void PerformStage::StopBackground() {
  for (auto& item : listItem)
    if (BackgroundItem* i = item.get()) i->CancelMovement();
}

void PerformStage::OnRemap(const engine::Remap& remap) {
  for (auto& item : listItem) remap(item);
}
