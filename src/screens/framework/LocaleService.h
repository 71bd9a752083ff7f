// The one way the game changes its language, shared by the screen manager at start and the language
// screen. The language is an index into the localisation's available locales, stored in the
// preference store under "LocalKey".
//
// Change(localeID) is the whole change as a frame task: it waits for the localisation to finish
// initialising, checks the index (out of range: 0, with a warning), selects that locale and stores
// the index. The last request wins: a request that is still waiting when a later one is made does
// nothing when it wakes (it says so in the log), so a stale stored index can never replace the
// player's choice. With a bound, the wait gives up after that many seconds of real time, shows
// English and stores nothing.
//
// PinLocale (the program's --locale) fixes what the run shows; requests are still checked and
// stored, so the player's choice holds for the next run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Task.h"

namespace engine {
class Runtime;
}

class LocaleService {
 public:
  static constexpr const char* kPrefsKey = "LocalKey";

  explicit LocaleService(engine::Runtime& runtime) : runtime_(runtime) {}

  // The stored index, 0 when none is stored; not range-checked (Change does that).
  int StoredLocale() const;
  // `who` names the caller in log lines ("UIManager").
  engine::Task Change(int localeID, std::string who, std::optional<float> realTimeBound = std::nullopt);
  void PinLocale(const std::string& code);
  const std::string& pinnedLocale() const { return pinned_; }

 private:
  engine::Runtime& runtime_;
  std::uint64_t latest_ = 0;
  std::string pinned_;
};
