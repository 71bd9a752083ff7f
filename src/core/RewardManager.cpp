/*
 * Stamps the save record with the current local seconds and saves it, provided the component is
 * activated and the data exists.
 */
#include "core/RewardManager.h"

#include "core/DataManager.h"
#include "core/GameHelper.h"
#include "core/GameManager.h"

void RewardManager::Record() {
  if (!isActivated) return;
  GameManager* gm = GameManager::ins();
  DataManager* data = gm ? gm->data.get() : nullptr;
  if (!data) return;
  data->playerData.onlineQuitTrack = GameHelper::CurrentTimeInSecond();
  data->SaveData();
}
