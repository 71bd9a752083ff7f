/*
 * Runs a joined call or logs that it is absent, using told_ to avoid repeats.
 */
#include "screens/framework/ScreenCalls.h"

#include "engine/Log.h"

void ScreenCalls::ShowMRECAd(bool show) {
  if (showMRECAd)
    showMRECAd(show);
  else
    NotYet("the medium-rectangle ad");
}

void ScreenCalls::Call(const std::function<void()>& f, const char* what) {
  if (f)
    f();
  else
    NotYet(what);
}

void ScreenCalls::NotYet(const char* what) {
  // insert reports true only the first time a name is added.
  if (told_.insert(what).second)
    engine::Log::Info(std::string("ScreenCalls: ") + what + " is not in the game yet");
}
