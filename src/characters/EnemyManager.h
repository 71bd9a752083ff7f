// The opponents' manager: every operation runs over enemyList in its fixed order (also the order of
// the runway walks and the ranking's tie-break).
#pragma once

#include <vector>

#include "core/ItemTypes.h"
#include "core/SingletonComponent.h"

class Enemy;

// Besides holding the list, this object supplies the starting outfits and runs the tasks that put
// them on, so it has to be active when identities are set up.
class EnemyManager : public SingletonComponent<EnemyManager> {
 public:
  // An opponent that no longer exists leaves an entry that reads as null, so test each one before
  // use.
  std::vector<engine::Handle<Enemy>> enemyList;
  // Set back to 0 by MoveEnemyToStage.
  int curCandidate = 0;
  // Enemy::SetupIdentity draws one entry from each preset list with equal chances, here 1 in 10.
  // Listing a value twice would double its odds, and an emptied list leaves that slot alone.
  std::vector<EmotionType> presetEmo{EmotionType::Emotion2,  EmotionType::Emotion4,  EmotionType::Emotion10,
                                     EmotionType::Emotion11, EmotionType::Emotion15, EmotionType::Emotion16,
                                     EmotionType::Emotion17, EmotionType::Emotion18, EmotionType::Emotion20,
                                     EmotionType::Emotion21};
  std::vector<ShirtType> presetShirt{ShirtType::Swim1, ShirtType::Swim2, ShirtType::Swim3, ShirtType::Swim5,
                                     ShirtType::Swim6, ShirtType::Swim7, ShirtType::Swim8, ShirtType::Swim10};
  std::vector<SkirtType> presetSkirt{SkirtType::Trouser26, SkirtType::Trouser6,  SkirtType::Trouser18,
                                     SkirtType::Trouser21, SkirtType::Trouser23, SkirtType::Trouser27,
                                     SkirtType::Trouser28, SkirtType::Trouser29};
  std::vector<HairType> presetHair{HairType::Hair1,  HairType::Hair3,  HairType::Hair6,  HairType::Hair8,
                                   HairType::Hair10, HairType::Hair11, HairType::Hair14, HairType::Hair22,
                                   HairType::Hair21, HairType::Hair24};
  std::vector<ShoeType> presetShoe{ShoeType::Shoe9,  ShoeType::Shoe10, ShoeType::Shoe1,
                                   ShoeType::Shoe8,  ShoeType::Shoe17, ShoeType::Shoe2};

  // Gives names and identities and starts the stroll; ResetAllEnemy also undresses the figures and
  // moves them back to the entrance first.
  void SetupEnemy();
  void ResetAllEnemy();
  void ActivateEnemy();
  void PauseAllEnemy();
  void ContinueAllenemy();
  void WearAllClothes();
  void MoveEnemyToStage();
  void CalculateScoreAll();
  void PerformSignal();
  void SkipAllCatwalk();

  std::string TypeName() const override { return "EnemyManager"; }

 protected:
  void OnRemap(const engine::Remap& remap) override;
};
