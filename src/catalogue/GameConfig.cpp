#include "catalogue/GameConfig.h"

#include "catalogue/ScriptableData.h"
#include "engine/Log.h"
#include "services/GameSettings.h"

void GameConfig::Awake() { rmtConfig = Vemko::GameSettings::Instance(); }

void GameConfig::LoadConfigData() {
  ScriptableData* data = ScriptableData::ins();
  if (!data) {
    engine::Log::Error("GameConfig:LoadConfigData: there is no ScriptableData with the catalogues");
    return;
  }
  scriptableHat = data->scriptableHat;
  scriptableShirt = data->scriptableShirt;
  scriptableShoe = data->scriptableShoe;
  scriptableSkirt = data->scriptableSkirt;
  scriptableHair = data->scriptableHair;
  scriptableEmotion = data->scriptableEmotion;
  scriptableFullDress = data->scriptableFullDress;
  scriptableWing = data->scriptableWing;
  scriptableNeck = data->scriptableNeck;
  scriptableGlass = data->scriptableGlass;
  scriptableBag = data->scriptableBag;
  auto init = [](auto& c) {
    if (c) c->Init();
  };
  init(scriptableHat);
  init(scriptableShirt);
  init(scriptableShoe);
  init(scriptableSkirt);
  init(scriptableHair);
  init(scriptableEmotion);
  init(scriptableFullDress);
  init(scriptableWing);
  init(scriptableNeck);
  init(scriptableGlass);
  init(scriptableBag);
}
