// A stage map's moving scenery: clouds drifting, a Ferris wheel turning, a sky train circling. The map
// manager starts them when the show begins; the leaderboard stops them.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

class BackgroundItem : public engine::Component {
 public:
  engine::Vector3 originPos{0, 0, 0};
  engine::Vector3 originRot{0, 0, 0};

  virtual void ActivateMovement();
  virtual void CancelMovement();
  std::string TypeName() const override { return "BackgroundItem"; }

 protected:
  void Start() override;

 private:
  // Once, when the item starts or is first moved, whichever comes first.
  void RecordOrigin();
  bool originRecorded_ = false;
};

class BgItem_Cloud : public BackgroundItem {
 public:
  void ActivateMovement() override;
  std::string TypeName() const override { return "BgItem_Cloud"; }
};

class BgItem_FerrisWheel : public BackgroundItem {
 public:
  void ActivateMovement() override;
  std::string TypeName() const override { return "BgItem_FerrisWheel"; }
};

class BgItem_SkyTrain : public BackgroundItem {
 public:
  void ActivateMovement() override;
  std::string TypeName() const override { return "BgItem_SkyTrain"; }
};

class PerformStage : public engine::Component {
 public:
  std::vector<engine::Handle<BackgroundItem>> listItem;

  void ActivateBackground();
  void StopBackground();
  std::string TypeName() const override { return "PerformStage"; }

 protected:
  void OnRemap(const engine::Remap& remap) override;
};
