// The game scene's entry. When it starts it fixes the frame rate, waits until the map, screen,
// feeling, opponent and live-data managers exist, then in one frame empties the live item tables,
// takes the catalogues over, loads or creates the save record and opens the first lobby.
#pragma once

#include <functional>

#include "core/SingletonComponent.h"
#include "engine/Task.h"

class GameConfig;
class DataManager;

class GameManager : public SingletonComponent<GameManager> {
 public:
  engine::Handle<GameConfig> config;
  engine::Handle<DataManager> data;
  // The settings screen's music switch. Unset reads as on; the game scene points it at the switch.
  std::function<bool()> isMusicOn;

  // Opens the first lobby after start-up.
  void LoadLevel();
  // Tears the level just played down and shows the lobby again.
  void ReloadLevel();
  bool started() const { return started_; }

 protected:
  void Start() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  engine::Task ie_Start();
  bool started_ = false;
};
