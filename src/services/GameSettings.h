// The remote-configurable settings record: ad pacing, ad formats on or off, rating-prompt pacing,
// level length, starting gold, offer timing, popup and event pacing. Ships packaged with the defaults
// below, is overwritten at first use from "GameSettings.json" in the persistent data folder (what the
// last successful remote update saved), and is updated field by field by RemoteConfigManager.
// The field order is the order of the remote update and of the keys in the file.
#pragma once

#include <string>

#include "services/SingletonDataAsset.h"

namespace Vemko {

#define VEMKO_GAME_SETTINGS_FIELDS(X)   \
  X(int, inter_ad_countdown, 20)        \
  X(int, inter_ad_first_delay, 90)      \
  X(int, appopen_ad_countdown, 1)       \
  X(bool, is_require_internet, true)    \
  X(bool, enable_open_ad, true)         \
  X(bool, enable_banner_ad, true)       \
  X(bool, enable_mrec_ad, true)         \
  X(bool, enable_inter_ad, true)        \
  X(bool, enable_native_ad, true)       \
  X(std::string, open_ad_id, "")        \
  X(std::string, mrec_ad_id, "")        \
  X(int, level_show_rate, 3)            \
  X(int, show_rate_interval, 5)         \
  X(bool, show_rate_off_country, false) \
  X(bool, enable_gdpr, true)            \
  X(int, admob_banner_capping, 30)      \
  X(bool, enable_collap_banner, true)   \
  X(int, top6_reward, 40)               \
  X(int, top5_reward, 55)               \
  X(int, top4_reward, 60)               \
  X(int, top3_reward, 75)               \
  X(int, top2_reward, 115)              \
  X(int, top1_reward, 150)              \
  X(int, gameplay_countdown, 150)       \
  X(int, player_default_gold, 100)      \
  X(int, offer_gold_reward, 100)        \
  X(int, offer_item_first_delay, 55)    \
  X(int, offer_item_second_delay, 50)   \
  X(int, popup_reward_interval, 3)      \
  X(bool, enable_popup_reward, true)    \
  X(bool, enable_xmas_event, true)      \
  X(int, level_show_xmas, 4)            \
  X(int, show_xmas_interval, 4)         \
  X(int, level_show_btn_xmas, 2)

class GameSettings : public Utilities::SingletonDataAsset<GameSettings> {
 public:
#define VEMKO_DECLARE_FIELD(type, name, value) type name = value;
  VEMKO_GAME_SETTINGS_FIELDS(VEMKO_DECLARE_FIELD)
#undef VEMKO_DECLARE_FIELD

  std::string FileName() const override { return "GameSettings.json"; }
  void VisitFields(Utilities::FieldVisitor& v) override;

 protected:
  void OnEnable() override;
};

class BuildSettings : public Utilities::SingletonDataAsset<BuildSettings> {
 public:
  enum class RuntimeEnvironment : int { Development = 0, Production = 1 };

  // Development unless the packaged asset says otherwise; a production build's asset says so.
  RuntimeEnvironment runtimeEnvironment = RuntimeEnvironment::Development;
  std::string androidBundleVersionCode;
  std::string iosBuildNumber;

  void VisitFields(Utilities::FieldVisitor& v) override;
};

const char* ToString(BuildSettings::RuntimeEnvironment e);

}  // namespace Vemko
