// `runway --autoplay`: a seeded player that plays only through the input a person has — pointer
// presses on the buttons it finds on screen by name, and the move joystick held and dragged as a thumb
// would — and reads only what a person sees (prices, the clock, the ranking) to decide. It prints one
// line per finished level and can stop the run after a number of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace game {

struct AutoplayLevel {
  int level = 0;  // 1 for the first level the bot played
  std::string theme;
  int rank = 0;  // the player's place on the leaderboard, 1 = first (a tie puts the player below)
  int score = 0;
  int goldBefore = 0;      // at the press of start
  int goldAfter = 0;       // back in the lobby
  int stars = 0;           // stars earned by the level
  int reward = 0;          // gold the end screen showed for the button that paid
  int spent = 0;           // the price tags of the items bought at the shelves
  std::vector<int> board;  // the leaderboard's scores, best first
};

// "level=1 theme=Modern rank=2 score=17 gold=100->175 stars=17 reward=115 spent=40 board=19,17,12,9,9,6"
std::string FormatLevelLine(const AutoplayLevel& level);

class Autoplay {
 public:
  struct Options {
    uint64_t seed = 0;
    int levels = 0;  // stop the run after this many finished levels; 0 plays on
    // The most game time one level may take before the bot calls it stuck and stops the run.
    double levelBoundSeconds = 600;
  };
  // Starts acting from the next frame; `printLine` gets each finished level's line.
  Autoplay(engine::Runtime& runtime, Options options, std::function<void(const std::string&)> printLine);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  int finishedLevels() const;
  // From now on the bot does nothing more, as a person who stops with the thumb where it is: the game
  // is seen as it stands and the level goes on by itself.
  void Hold();
  // Empty while all is well; else why the bot stopped the run.
  const std::string& failure() const;
  // Where the bot is in the level, for messages: "lobby", "countdown", "shopping", "show".
  std::string phase() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace game
