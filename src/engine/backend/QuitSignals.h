// SIGINT and SIGTERM quit the game the way closing the window does. The handler only records the
// signal in a lock-free atomic (all a handler may safely do); the event phase of an attached back end
// (AttachBackend) turns it into Application::Quit, so the frame loop ends, the quit notice goes out
// and the preferences are saved, also when the signal came during start-up before the first frame.
//
// A second signal while the first is still waiting for a frame ends the process at once (the default
// action): the run is stuck before its loop, and this is the only way left to stop it.
#pragma once

namespace engine {

// Installs the handlers for SIGINT and SIGTERM; call it first thing, before anything that can take
// long. Installing again is harmless.
void InstallQuitSignalHandlers();

// The signal received since the last call (SIGINT or SIGTERM), or 0.
int TakeQuitSignal();

}  // namespace engine
