/*
 * Applies the judging rules to the figures of a level. Each figure's worn types are copied into an
 * Outfit, scored against the level's theme and turned into a total; JudgeAll collects the totals
 * of opponents and player into the ranked candidate list. InstantJudge uses the same scoring for a
 * single category, right after the player puts an item on, and shows the verdict on a floating
 * label.
 */
#include "characters/Judging.h"

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/Character.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "world/MapManager.h"

Outfit Outfit::Of(const Character& f) {
  Outfit o;
  o.hat = f.hatType;
  o.skirt = f.skirtType;
  o.shirt = f.shirtType;
  o.shoe = f.shoeType;
  o.emotion = f.emotionType;
  o.hair = f.hairType;
  o.dress = f.dressType;
  o.glass = f.glassType;
  o.bag = f.bagType;
  o.wing = f.wingType;
  o.neck = f.neckType;
  return o;
}

namespace {
// The game scene's configuration (beside the game manager, a layer above) and the level's theme;
// judging outside a level reads nothing. Looked up when judging, a few times a level.
const GameConfig* LevelConfig(const engine::Component& judge) {
  return judge.runtime().FindObjectOfType<GameConfig>();
}
// Falls back to Modern when no map is registered.
ThemePool LevelTheme() {
  MapManager* map = MapManager::ins();
  return map ? map->currentTheme.theme : ThemePool::Modern;
}
}  // namespace

// ---- the figures ------------------------------------------------------------------------------

void PlayerController::CalculateScore() {
  // An outfit score of 12 gives a base of 5, and the draw adds 1 to 5, so the player ends between
  // 6 and 10.
  int base = BaseScore(OutfitScore(LevelConfig(*this), Outfit::Of(*this), LevelTheme()));
  totalScore = base + runtime().random.Range(1, 6);
}

void Enemy::CalculateScore() {
  totalScore = BaseScore(OutfitScore(LevelConfig(*this), Outfit::Of(*this), LevelTheme())) + playerRated;
}

void EnemyManager::CalculateScoreAll() {
  for (auto& enemy : enemyList)
    if (enemy) enemy->CalculateScore();
}

// Reads the worn types from the figure, not from `item`, so the item must already be on when this
// is called.
void PlayerController::InstantJudge(Item& item) {
  constexpr float kRise = 2.f;
  if (EnumFromInt<ItemType>(static_cast<int>(item.itemType))) {
    // Tweens of an earlier item may still be moving and fading the label; they are stopped before
    // it is put back to its start.
    rateUpTween.Kill();
    rateFadeTween.Kill();
    if (rateGroup) {
      rateGroup->transform().SetLocalPosition({0, 1, 0});
      rateGroup->alpha = 1;
    }
    const GameConfig* config = LevelConfig(*this);
    // A picture the scene did not set leaves the one the label was built with.
    if (auto icon = config ? config->CategoryIcon(item.itemType) : nullptr; icon && rateicon)
      rateicon->sprite = icon;
    Verdict verdict =
        VerdictFor(item.itemType, ThemeScore(config, Outfit::Of(*this), item.itemType, LevelTheme()));
    if (rateTxt) rateTxt->SetText(std::string(VerdictText(verdict)));
    if (auto bg = config ? (verdict == Verdict::Perfect ? config->perBg : config->nbBg) : nullptr;
        bg && rateBg)
      rateBg->sprite = bg;
  }
  if (!rateGroup) return;
  rateUpTween = engine::DOLocalMoveY(rateGroup->transform(), 1.5f, kRise).SetEase(engine::Ease::Linear);
  rateFadeTween = engine::ui::DOFade(*rateGroup, 0.f, kRise).SetEase(engine::Ease::Linear);
}

// Totals must be computed before they are copied into the entrants, as a Candidate receives the
// score at that moment.
void MapManager::JudgeAll() {
  std::vector<Candidate> entrants;
  if (EnemyManager* enemies = EnemyManager::ins()) {
    enemies->CalculateScoreAll();
    for (auto& enemy : enemies->enemyList)
      if (enemy) entrants.emplace_back(enemy->candidateName, enemy->totalScore);
  }
  if (PlayerController* player = PlayerController::ins()) {
    player->CalculateScore();
    entrants.emplace_back("You", player->totalScore);
  } else {
    // The show still gets a ranking, made of the opponents alone.
    engine::Log::Warning("MapManager:JudgeAll: no player to judge");
  }
  candidateList = Rank(std::move(entrants));
}
