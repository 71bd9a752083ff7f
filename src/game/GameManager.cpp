#include "game/GameManager.h"

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "characters/EnemyManager.h"
#include "characters/FeelingManager.h"
#include "save/DataManager.h"
#include "game/RewardManager.h"
#include "engine/Log.h"
#include "screens/framework/UIManager.h"
#include "world/MapManager.h"

void GameManager::Start() { StartTask(ie_Start()); }

void GameManager::OnRemap(const engine::Remap& remap) {
  remap(config);
  remap(data);
}

engine::Task GameManager::ie_Start() {
  runtime().application.targetFrameRate = 60;
  // The managers register themselves when created; tested in this order each frame.
  co_await engine::WaitUntil([] {
    return MapManager::Exists() && UIManager::Exists() && FeelingManager::Exists() && EnemyManager::Exists() &&
           GameLiveData::Exists();
  });
  GameLiveData::ins()->Init();
  if (GameConfig* c = config.get()) c->LoadConfigData();
  if (DataManager* d = data.get()) d->LoadData(config ? config->rmtConfig : nullptr);
  LoadLevel();
  started_ = true;
}

void GameManager::LoadLevel() {
  engine::Log::Info("GameManager:LoadLevel");
  if (FeelingManager* f = FeelingManager::ins()) f->PlayBackgroundSound(f->bgSound, true);
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasLoading);
  // Leaving the app is recorded only from the first lobby on, so nothing the first-loading scene
  // holds can overwrite the stored record.
  if (RewardManager* r = RewardManager::ins()) r->Activate(true);
}

void GameManager::ReloadLevel() {
  engine::Log::Info("GameManager:ReloadLevel");
  if (FeelingManager* f = FeelingManager::ins(); f && (!isMusicOn || isMusicOn())) f->PlayBackgroundSound(f->bgSound, true);
  // The level's item templates go; the shelves are filled again by the map at the next set-up.
  if (GameLiveData* live = GameLiveData::ins()) live->Release();
}
