// --shot-at: waits in a played level (by a person or by --autoplay) for one moment of the level, then
// ends the run a given time later, so --screenshot catches the real game there rather than a screen
// staged by --preview. The moments of the first level played:
//   shopping     the store with the gameplay overlay, the countdown running: from 10 s in, the
//                player seen whole with three rivals in sight, or from 30 s in at a rack
//   rate         the runway: an opponent walking, the star vote given
//   curtain      the curtain screen, as soon as it opens over the stage
//   leaderboard  the results board once the drapes have parted off it
//   end          the end screen's reward panel over the podium
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

namespace game {

bool IsLevelMomentName(std::string_view name);
// "shopping, rate, curtain, leaderboard, end", for messages.
std::string LevelMomentNames();

class LevelMomentWatch {
 public:
  // Watches from the next frame on. `reached` runs on the frame the moment comes (the bot stops acting
  // there); `seconds` of unscaled time later, at the first frame not lit by a photo flash, the run is
  // asked to quit and that frame is the last one drawn.
  LevelMomentWatch(engine::Runtime& runtime, const std::string& name, double seconds,
                   std::function<void()> reached);
  ~LevelMomentWatch();
  LevelMomentWatch(const LevelMomentWatch&) = delete;
  LevelMomentWatch& operator=(const LevelMomentWatch&) = delete;

  // The moment came and its time after it has run: the frame shown now is the one asked for. False
  // when the first level ended without it, which also ends the run.
  bool done() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace game
