#include "game/AutoplayChoice.h"

#include <algorithm>

namespace game::autoplay {

namespace {

constexpr float kPinkValue = 10;
constexpr float kFillValue = 3;        // something of an empty kind rather than nothing
constexpr float kAdWorth = 1;          // a video for a pink item, tried now and then
constexpr float kGoldPerPoint = 100;   // gold a point of value is worth
constexpr float kMetrePoints = 0.25f;  // what a metre of walking costs

// A full dress replaces the shirt and the skirt, and either of them the dress.
bool Covered(const Worn& worn, ItemType category) {
  auto perfect = [&](ItemType c) { return Wearing(worn, c) == Have::Perfect; };
  switch (category) {
    case ItemType::Shirt:
    case ItemType::Skirt: return perfect(ItemType::FullDress);
    case ItemType::FullDress: return perfect(ItemType::Shirt) || perfect(ItemType::Skirt);
    default: return false;
  }
}

}  // namespace

Have Wearing(const Worn& worn, ItemType category) {
  Have have = Have::Nothing;
  for (const auto& [c, perfect] : worn)
    if (c == category) have = perfect ? Have::Perfect : Have::Good;
  return have;
}

int BestRing(const std::vector<RingView>& rings, const Worn& worn, int coin, bool adTry) {
  auto freePink = [&](ItemType category) {
    return std::any_of(rings.begin(), rings.end(), [&](const RingView& r) {
      return r.category == category && r.pink && r.tag == RingView::Tag::None;
    });
  };
  int best = -1;
  float bestValue = 0;
  for (size_t i = 0; i < rings.size(); ++i) {
    const RingView& r = rings[i];
    const Have have = Wearing(worn, r.category);
    if (have == Have::Perfect || Covered(worn, r.category)) continue;
    float value;
    if (r.pink)
      value = kPinkValue;
    else if (have == Have::Nothing && r.tag == RingView::Tag::None)
      value = kFillValue;
    else
      continue;
    if (r.tag == RingView::Tag::Gold) {
      if (r.price > coin || freePink(r.category)) continue;
      value -= r.price / kGoldPerPoint;
    } else if (r.tag == RingView::Tag::Ad) {
      if (!adTry) continue;
      value += kAdWorth;
    }
    value -= r.distance * kMetrePoints;
    if (best < 0 || value > bestValue) best = static_cast<int>(i), bestValue = value;
  }
  return best;
}

}  // namespace game::autoplay
