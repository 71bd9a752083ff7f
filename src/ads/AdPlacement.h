// Placement names the screens and the world pass with every ad request; they are also the
// "placement" parameter of the ad analytics, so they never change once shipped.
#pragma once

namespace AdPlacement {

// Interstitials when a lobby screen closes: "click_close_" and the screen.
inline constexpr const char* kCloseAchievement = "click_close_achievement";
inline constexpr const char* kCloseCabin = "click_close_cabin";
inline constexpr const char* kCloseCustomize = "click_close_customize";
inline constexpr const char* kCloseDaily = "click_close_daily";
inline constexpr const char* kCloseEvent = "click_close_event";
inline constexpr const char* kCloseHairSalon = "click_close_hairsalon";
inline constexpr const char* kCloseInventory = "click_close_inventory";
inline constexpr const char* kCloseOffer = "click_close_offer";
inline constexpr const char* kCloseOnline = "click_close_online";
inline constexpr const char* kCloseSetting = "click_close_setting";
inline constexpr const char* kCloseSkinSalon = "click_close_skinsalon";
inline constexpr const char* kCloseStylish = "click_close_stylish";

// Interstitials of the level's end: declining the bonus, skipping the rating, accepting the showcase.
inline constexpr const char* kNoThanks = "click_notks";
inline constexpr const char* kSkip = "click_skip";
inline constexpr const char* kYesPodium = "click_yes_podium";

// The AdMob interstitial after the language is chosen at start.
inline constexpr const char* kSelectLocalization = "select_localization";

// Rewarded ads.
inline constexpr const char* kUnlockItem = "unlock_item";                    // inventory unlock
inline constexpr const char* kGetRewardedItem = "get_RW_item";               // shelf item
inline constexpr const char* kCustomReward = "custom_click_ads_reward";      // customize style
inline constexpr const char* kDailyReward = "dailyRW_ad_click";              // daily reward
inline constexpr const char* kOnlineReward = "onlineRW_ad_click";            // online reward
inline constexpr const char* kEventItem = "event_rw_item";                   // event items
inline constexpr const char* kOfferItem = "offer_item_rw_click";             // item offer
inline constexpr const char* kOfferGold = "offer_gold_rw_click";             // gold offer
inline constexpr const char* kSuggestReward = "suggestRW_click_ads_reward";  // suggestion popup
inline constexpr const char* kBonusCoin = "bonus_coin";                      // end-screen bonus
inline constexpr const char* kSwitchTheme = "click_switch_theme";            // theme re-roll

}  // namespace AdPlacement
