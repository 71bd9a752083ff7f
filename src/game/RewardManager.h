// Records when the player leaves the app (background or quit), once the first lobby is open, so the
// online-reward wait can be resumed: the time goes into the save record's onlineQuitTrack and the
// record is saved.
#pragma once

#include "core/SingletonComponent.h"

class RewardManager : public SingletonComponent<RewardManager> {
 public:
  bool isActivated = false;
  void Activate(bool on) { isActivated = on; }

 protected:
  void OnApplicationPause(bool paused) override {
    if (paused) Record();
  }
  void OnApplicationQuit() override { Record(); }

 private:
  void Record();
};
