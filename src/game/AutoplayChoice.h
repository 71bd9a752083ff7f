// How the autoplay bot picks its next shelf when it looks with care, on plain values: what each ring
// shows (its category, pink or green, the price tag or the ad icon, how far it is) and what the bot
// has put on this level with the verdict it read over its head.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/Enums.h"

namespace game::autoplay {

struct RingView {
  ItemType category = ItemType::Hat;
  bool pink = false;  // the ring of an item that suits the theme (it earns PERFECT)
  enum class Tag { None, Gold, Ad } tag = Tag::None;
  int price = 0;  // what the gold tag reads
  float distance = 0;
};

// (category, PERFECT) for each item put on this level, in order; a later one replaces an earlier.
using Worn = std::vector<std::pair<ItemType, bool>>;

enum class Have { Nothing, Good, Perfect };
Have Wearing(const Worn& worn, ItemType category);

// The ring worth the walk, or -1 when none is: a pink ring in a category not yet PERFECT (a full
// dress and the shirt and skirt stand for each other), else something free for a category still
// empty. Gold only for pink, only what `coin` covers, and only when no free pink ring of the kind is
// in `rings`; an ad ring only when `adTry`. Nearer is better, a dearer tag worse; among equals the
// first in `rings`.
int BestRing(const std::vector<RingView>& rings, const Worn& worn, int coin, bool adTry);

}  // namespace game::autoplay
