// The contestants' titles, lowest first: the player earns them by stars (minStars), the opponents draw
// one of them at random. The colours are HTML colours for the title text.
#pragma once

#include <array>

struct TitleEntry {
  int minStars;
  const char* text;
  const char* colour;
};

inline constexpr std::array<TitleEntry, 6> kTitles = {{
    {5, "AMATEUR", "#FFFFFF"},
    {50, "STYLISH", "#9BFD38"},
    {100, "ICON", "#EDFF2D"},
    {175, "IDOL", "#ED88FD"},
    {275, "STAR", "#F57358"},
    {500, "QUEEN", "#F8D04F"},
}};
