/*
 * Stamps the current time into the player's record and saves it, or does nothing while inactive or
 * without data.
 */
#include "game/RewardManager.h"

#include "save/DataManager.h"
#include "core/GameHelper.h"
#include "game/GameManager.h"

void RewardManager::Record() {
  if (!isActivated) return;
  GameManager* gm = GameManager::ins();
  DataManager* data = gm ? gm->data.get() : nullptr;
  if (!data) return;
  data->playerData.onlineQuitTrack = GameHelper::CurrentTimeInSecond();
  data->SaveData();
}
