// The level themes in the order a new player meets them (content/themes.json). A level's automatic
// theme is entry playTime mod 8, so the table holds each of the eight themes exactly once.
//
//   {"listTheme": [{"theme": "Modern", "sprite": "sprites/themes/Modern", "achievementStyle": 100}, ...]}
//
// achievementStyle is the styleId that the theme's achievement grants (the achievement tabs' idStyle).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "engine/Content.h"
#include "engine/render/Texture.h"

struct ThemeData {
  ThemePool theme = ThemePool::Modern;
  std::shared_ptr<engine::Sprite> sprite;  // its texture carries the picture's content key
};

struct ThemeEntry {
  ThemeData data;
  int achievementStyle = 0;
};

std::optional<std::vector<ThemeEntry>> ParseThemeTable(std::string_view text,
                                                       std::vector<std::string>& errors);

class ThemeTableAsset : public engine::Asset {
 public:
  explicit ThemeTableAsset(std::vector<ThemeEntry> entries) : entries_(std::move(entries)) {}
  const std::vector<ThemeEntry>& entries() const { return entries_; }

 private:
  std::vector<ThemeEntry> entries_;
};

inline constexpr std::string_view kThemeTableKey = "themes";
