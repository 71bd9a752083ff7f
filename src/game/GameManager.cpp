#include "game/GameManager.h"

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "characters/EnemyManager.h"
#include "characters/FeelingManager.h"
#include "characters/PlayerController.h"
#include "save/DataManager.h"
#include "game/RewardManager.h"
#include "engine/Log.h"
#include "screens/framework/UIManager.h"
#include "world/CameraController.h"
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
  if (PlayerController* player = PlayerController::ins()) {
    player->SetupTitle();
    player->SetupPreset();
  }
  if (EnemyManager* enemies = EnemyManager::ins()) enemies->SetupEnemy();
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasLoading);
  // Leaving the app is recorded only from the first lobby on, so nothing the first-loading scene
  // holds can overwrite the stored record.
  if (RewardManager* r = RewardManager::ins()) r->Activate(true);
}

void GameManager::ReloadLevel() {
  engine::Log::Info("GameManager:ReloadLevel");
  if (FeelingManager* f = FeelingManager::ins(); f && (!isMusicOn || isMusicOn())) f->PlayBackgroundSound(f->bgSound, true);
  // The shelves are filled again with the theme just played; the start screen's set-up for the next
  // theme replaces this one (the map runs one set-up at a time).
  if (MapManager* map = MapManager::ins()) {
    map->ReleaseAsset();
    map->Setup();
  } else if (GameLiveData* live = GameLiveData::ins()) {
    live->Release();
  }
  if (PlayerController* player = PlayerController::ins()) {
    player->ResetPlayer();
    player->SetupTitle();
  }
  if (CameraController* cam = CameraController::ins()) cam->SetCamMainPos();
  if (EnemyManager* enemies = EnemyManager::ins()) enemies->ResetAllEnemy();
  if (UIManager* ui = UIManager::ins()) {
    ui->CloseCanvas(CanvasID::CanvasEnd);
    ui->OpenCanvas(CanvasID::CanvasStart);
    if (data && data->playerData.playTime == 1) ui->OpenCanvas(CanvasID::CanvasDailyReward);
    if (ui->moveJoystick) ui->moveJoystick->SetActive(true);
  }
}
