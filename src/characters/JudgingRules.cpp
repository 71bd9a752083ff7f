// The judging rules on plain values: they read no figure, so the show and the screens can use them
// and tests can run them without a scene.
#include <algorithm>
#include <cmath>

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/Judging.h"

namespace {
// Turns a null record into 0, so an item without a catalogue entry adds nothing to the sum.
template <class Record>
int ScoreOf(const Record* record, ThemePool theme) {
  return record ? record->Score(theme) : 0;
}
}  // namespace

// Each category has its own enum and its own lookup, hence the switch. A category value outside
// the cases falls through to the final 0.
int ThemeScore(const GameConfig* c, const Outfit& o, ItemType category, ThemePool theme) {
  if (!c) return 0;
  switch (category) {
    case ItemType::Hat: return ScoreOf(c->GetHatData(o.hat), theme);
    case ItemType::Skirt: return ScoreOf(c->GetSkirtData(o.skirt), theme);
    case ItemType::Shirt: return ScoreOf(c->GetShirtData(o.shirt), theme);
    case ItemType::Shoe: return ScoreOf(c->GetShoeData(o.shoe), theme);
    case ItemType::Emotion: return ScoreOf(c->GetEmotionData(o.emotion), theme);
    case ItemType::Hair: return ScoreOf(c->GetHairData(o.hair), theme);
    case ItemType::FullDress: return ScoreOf(c->GetDressData(o.dress), theme);
    case ItemType::Glass: return ScoreOf(c->GetGlassData(o.glass), theme);
    case ItemType::Bag: return ScoreOf(c->GetBagData(o.bag), theme);
    case ItemType::Wing: return ScoreOf(c->GetWingData(o.wing), theme);
    case ItemType::Neck: return ScoreOf(c->GetNeckData(o.neck), theme);
  }
  return 0;
}

int OutfitScore(const GameConfig* config, const Outfit& outfit, ThemePool theme) {
  int sum = 0;
  // The category is a template argument of the lambda, so the sum follows whatever list
  // ForEachCategory walks.
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) { sum += ThemeScore(config, outfit, C, theme); });
  return sum;
}

int PerfectThreshold(ItemType category) { return category == ItemType::FullDress ? 8 : 3; }

// The threshold itself counts as PERFECT: a hat with 3 passes, while a full dress with 7 is still
// GOOD.
Verdict VerdictFor(ItemType category, int score) {
  return score < PerfectThreshold(category) ? Verdict::Good : Verdict::Perfect;
}

std::string_view VerdictText(Verdict verdict) { return verdict == Verdict::Perfect ? "PERFECT" : "GOOD"; }

int BaseScore(int outfitScore) {
  // The cast to float comes before the division. For 12 that gives 2.4, then 4.8, rounded up to 5;
  // whole-number division would give 4.
  return static_cast<int>(std::ceil(static_cast<float>(outfitScore) / 5.0f * 2.0f));
}

std::vector<Candidate> Rank(std::vector<Candidate> entrants) {
  // The comparison must stay strict: with >= equal scores would each sort before the other, which
  // the sort does not allow.
  std::stable_sort(entrants.begin(), entrants.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  return entrants;
}
