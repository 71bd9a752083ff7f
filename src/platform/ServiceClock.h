// The outside-service clock: every stand-in measures its delays (an SDK's start-up, a fetch, an ad's
// load) on it. In a window it is real time; in a headless run it is the loop's own unscaled time,
// advanced by the program each frame, so a fast headless run sees the same sequence of callbacks as
// a real one and a seeded run repeats exactly.
//
// Callbacks still arrive on a worker thread, as the real SDKs' do. In the loop-driven mode Advance()
// returns only after every callback due by then has run on the worker, so which frame sees a
// callback's hand-over to the main thread never depends on thread timing.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class ServiceClock {
 public:
  enum class Mode { RealTime, Driven };

  static ServiceClock& Instance();

  // Mode and start time; also drops every pending callback (tests start from a clean clock).
  void Reset(Mode mode);
  Mode mode() const;

  // Seconds since Reset.
  double Now() const;
  // Driven mode: moves the clock to `seconds` and runs, on the worker, every callback due by then,
  // in due order (ties in scheduling order), waiting until they are done. Ignored in real time.
  void Advance(double seconds);

  // Runs `callback` on the worker thread `delaySeconds` from now (0 or less: as soon as possible; in
  // Driven mode that is the next Advance, as nothing runs between them). Callbacks run outside the
  // clock's lock, so they may schedule more work; one that throws is logged.
  void Schedule(double delaySeconds, std::function<void()> callback);
  int PendingCount() const;

  ~ServiceClock();

 private:
  ServiceClock();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
