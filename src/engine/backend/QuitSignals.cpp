#include "engine/backend/QuitSignals.h"

#include <signal.h>

#include <atomic>

namespace engine {
namespace {

std::atomic<int> gPendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

void OnQuitSignal(int sig) {
  int none = 0;
  if (gPendingSignal.compare_exchange_strong(none, sig)) return;
  // The first one was never taken: nothing runs frames any more. sigaction and raise are safe here;
  // the raised signal is delivered with the default action once this handler returns.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

}  // namespace

void InstallQuitSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  ::sigemptyset(&sa.sa_mask);
  // Interrupted system calls go on; the frame loop is where the signal is acted on.
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM}) ::sigaction(sig, &sa, nullptr);
}

int TakeQuitSignal() { return gPendingSignal.exchange(0); }

}  // namespace engine
