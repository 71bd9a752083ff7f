#include "screens/framework/ScreenCalls.h"

#include <set>
#include <string>

#include "engine/Log.h"

namespace screens {
namespace {

void NotYet(const char* what) {
  static std::set<std::string> told;
  if (told.insert(what).second)
    engine::Log::Info(std::string("ScreenCalls: ") + what + " is not in the game yet");
}

}  // namespace

void PlayClickSound() { NotYet("the click sound"); }
void PlayDrumSound() { NotYet("the drum sound"); }
void ShowMRECAd(bool) { NotYet("the medium-rectangle ad"); }
void JudgeAll() { NotYet("judging"); }
void ShowRatePopup() { NotYet("the rating popup"); }

}  // namespace screens
