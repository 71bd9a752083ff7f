// How an outfit is judged for a theme: the score of each worn category read from its catalogue entry,
// the instant verdict of one worn item, a contestant's level score and the ranking of a show. The
// figures' CalculateScore, the player's InstantJudge and MapManager::JudgeAll are these rules applied.
//
//   Outfit o = Outfit::Of(figure);
//   int s = ThemeScore(config, o, ItemType::Hat, ThemePool::Modern);  // None read through its entry
//   int base = BaseScore(OutfitScore(config, o, ThemePool::Modern));
#pragma once

#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "core/ItemTypes.h"
#include "world/Candidate.h"

class Character;
class GameConfig;

// What a figure wears in each of the eleven categories; None where nothing is worn.
struct Outfit {
  HatType hat = HatType::None;
  SkirtType skirt = SkirtType::None;
  ShirtType shirt = ShirtType::None;
  ShoeType shoe = ShoeType::None;
  EmotionType emotion = EmotionType::None;
  HairType hair = HairType::None;
  FullDressType dress = FullDressType::None;
  GlassType glass = GlassType::None;
  BagType bag = BagType::None;
  WingType wing = WingType::None;
  NeckType neck = NeckType::None;

  static Outfit Of(const Character& figure);
};

// The theme score of one category as worn; 0 without a configuration, a catalogue entry for the worn
// type, or that theme in the entry's map.
int ThemeScore(const GameConfig* config, const Outfit& outfit, ItemType category, ThemePool theme);
// The sum over the eleven categories.
int OutfitScore(const GameConfig* config, const Outfit& outfit, ThemePool theme);

enum class Verdict { Good, Perfect };
// A full dress needs 8 for PERFECT, every other category 3.
int PerfectThreshold(ItemType category);
Verdict VerdictFor(ItemType category, int score);
std::string_view VerdictText(Verdict verdict);

// ceil(S / 5 × 2) in single precision, as the scores have always been rounded.
int BaseScore(int outfitScore);

// Best first; equal scores keep their order in `entrants` (opponents in list order, then "You").
std::vector<Candidate> Rank(std::vector<Candidate> entrants);
