// The save record: all of the player's progress, stored as one JSON text under "PLAYER_DATA".
// Members are stored in declaration order with these names; enumerations as numbers; style
// snapshots as objects with StyleData's members in its order (the picture and the effect template
// are stored as null: a snapshot is looked up again by styleId when the record is loaded).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/StyleData.h"
#include "core/Enums.h"

struct WinTrack {
  ThemePool theme = ThemePool::Modern;
  int count = 0;  // first places, 0-3; 4 once the theme's achievement reward is claimed
  WinTrack() = default;
  WinTrack(ThemePool t, int c) : theme(t), count(c) {}
};

struct EventCount {
  int id = 0;     // styleId of an event style
  int count = 0;  // rewarded ads watched for it; 2 = unlocked
  EventCount() = default;
  EventCount(int i, int c) : id(i), count(c) {}
};

struct PlayerData {
  int coin = 0;
  std::vector<int> listItemOwned;
  std::vector<int> listStyleOwned;
  std::vector<int> listRemindNoti;
  std::vector<int> listDailyReceived;
  std::vector<WinTrack> listWinTrack;
  std::vector<EventCount> listEventCount;
  bool isFirstPlay = true;
  int playTime = 0;
  int dailyRwCount = 0;
  int onlineRwCount = 2;
  int firstTimeLogin = 0;
  int onlineRwTrack = 0;
  int onlineQuitTrack = 0;
  int starEarn = 0;
  int loginDay = 0;
  std::string playerTitle = "BEGINNER";
  bool isDoneWearTuto = false;
  bool isDoneStyleTuto = false;
  std::optional<StyleData> curOutfit;
  std::optional<StyleData> curEffect;
  bool isDefaultPreset = false;
  int ratePopupTime = 0;
};

// The stored form.
std::string PlayerDataToJson(const PlayerData& data);
// Parses the stored form over a record made by the constructor, keeping all it can: missing members
// keep their defaults and unknown members are ignored. Whole numbers may be written with a zero
// fraction ("3.0"). A member that cannot be used keeps its default; a list keeps every element it
// can use and skips the others; a WinTrack or EventCount entry without a usable theme or id is
// skipped; coin is brought into [0, the largest 32-bit value]; a colour component must be finite.
// Each of these is one line in `problems` ("listItemOwned[1]: a string is not ..."). Returns false
// (and sets `error`) when the text is not a JSON object at all.
bool PlayerDataFromJson(const std::string& text, PlayerData& out,
                        std::vector<std::string>* problems = nullptr, std::string* error = nullptr);
