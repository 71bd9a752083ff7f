/*
 * Changes the language in a task that waits for the localisation, then checks, selects and stores
 * the index. Requests share the latest_ counter, which tells a waking task whether it is still the
 * newest.
 */
#include "screens/framework/LocaleService.h"

#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"

int LocaleService::StoredLocale() const { return runtime_.prefs().GetInt(kPrefsKey, 0); }

engine::Task LocaleService::Change(int localeID, std::string who, std::optional<float> realTimeBound) {
  const std::uint64_t ticket = ++latest_;
  auto& localization = runtime_.Extension<engine::Localization>();
  if (realTimeBound) {
    // A fixed deadline in unscaled time, so pausing the game does not stretch the wait.
    const double giveUpAt = runtime_.time.unscaledTime + *realTimeBound;
    co_await engine::WaitUntil([&localization, this, giveUpAt] {
      return localization.IsDone() || runtime_.time.unscaledTime >= giveUpAt;
    });
  } else {
    co_await engine::WaitUntil([&localization] { return localization.IsDone(); });
  }
  // If a second request raises latest_ from 1 to 2 during the wait, the first wakes with ticket 1
  // and stops.
  if (ticket != latest_) {
    engine::Log::Info(who + ":SetLocale: a later language request wins over locale " +
                      std::to_string(localeID));
    co_return;
  }
  if (!localization.IsInitialized()) {
    engine::Log::Warning(who + ":SetLocale: the localisation is not ready after " +
                         std::to_string(static_cast<int>(*realTimeBound)) + " s; showing English");
    if (pinned_.empty()) localization.SetSelectedLocale("en");
    co_return;
  }
  const int count = static_cast<int>(localization.AvailableLocales().size());
  if (localeID < 0 || localeID >= count) {
    engine::Log::Warning(who + ":SetLocale: locale " + std::to_string(localeID) + " is out of range (" +
                         std::to_string(count) + " locales); using 0");
    // With 3 locales, both -1 and 3 become 0, and that 0 is also what gets stored.
    localeID = 0;
  }
  if (pinned_.empty()) localization.SetSelectedLocale(localeID);
  runtime_.prefs().SetInt(kPrefsKey, localeID);
}

void LocaleService::PinLocale(const std::string& code) {
  // A Change still waiting reads this when it wakes, so it leaves the pinned language showing.
  pinned_ = code;
  auto& localization = runtime_.Extension<engine::Localization>();
  localization.InitializeAsync();
  localization.SetSelectedLocale(code);
}
