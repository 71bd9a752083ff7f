/*
 * Passes events and user properties to the analytics SDK through one gate. The typed overloads
 * turn their value into an SDK parameter or a text and end in one of the functions that call Send.
 * Send asks CanLog on the main thread right before the SDK call and drops the call if the answer
 * is no.
 */
#include "services/GAManager.h"

#include <cstdio>

#include "services/FirebaseManager.h"
#include "services/MainThreadDispatcher.h"

namespace Vemko::Firebase::Analytics {
namespace fa = platform::firebase;

namespace {

// The gate reads the main thread's managers, so a call from another thread is checked and sent there,
// in the order it was made; `send` owns copies of its arguments.
template <class F>
void Send(F send) {
  // For a call from another thread the gate is read when the queued action runs, not when the call
  // is made: an event queued before initialization is still sent if initialization has finished by
  // then.
  if (!Utilities::ServiceRuntime::OnMainThread()) {
    Utilities::MainThreadDispatcher::RunOnMainThread(std::function<void()>([send = std::move(send)] {
      if (GAManager::CanLog()) send();
    }));
    return;
  }
  if (GAManager::CanLog()) send();
}

}  // namespace

// The thread test comes first, so another thread gets false without touching the manager.
bool GAManager::CanLog() {
  // Only look: asking for FirebaseManager::Instance here would create one on a gate check. A manager
  // that never woke up has not initialized either.
  if (!Utilities::ServiceRuntime::OnMainThread() || !FirebaseManager::Exists()) return false;
  return FirebaseManager::Instance()->IsInitialized();
}

void GAManager::LogEvent(const std::string& eventName) {
  Send([eventName] { fa::Analytics::LogEvent(eventName); });
}
void GAManager::LogEvent(const std::string& e, const std::string& p, const std::string& v) {
  // The braces make a one-element vector, so this goes to the overload that takes a parameter
  // list.
  LogEvent(e, {fa::Parameter(p, v)});
}
void GAManager::LogEvent(const std::string& e, const std::string& p, int v) {
  // The cast names the 64-bit form, because an int converts equally well to int64_t and to double.
  LogEvent(e, {fa::Parameter(p, static_cast<int64_t>(v))});
}
void GAManager::LogEvent(const std::string& e, const std::string& p, int64_t v) {
  LogEvent(e, {fa::Parameter(p, v)});
}
void GAManager::LogEvent(const std::string& e, const std::string& p, double v) {
  LogEvent(e, {fa::Parameter(p, v)});
}
void GAManager::LogEvent(const std::string& e, const std::vector<fa::Parameter>& parameters) {
  Send([e, parameters] { fa::Analytics::LogEvent(e, parameters); });
}

// %02d pads but never cuts: (3, 120) gives "checkpoint_03_120". Two ints of 11 characters each
// make 34 characters at most, so the buffer always suffices.
std::string GAManager::CheckpointName(int path, int checkpoint) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "checkpoint_%02d_%02d", path, checkpoint);
  return buf;
}

void GAManager::Checkpoint(int path, int checkpoint) { LogEvent(CheckpointName(path, checkpoint)); }

void GAManager::SetUserProperty(const std::string& name, const std::string& value) {
  Send([name, value] { fa::Analytics::SetUserProperty(name, value); });
}
void GAManager::SetUserProperty(const std::string& name, int value) { SetUserProperty(name, std::to_string(value)); }
void GAManager::SetUserProperty(const std::string& name, int64_t value) {
  SetUserProperty(name, std::to_string(value));
}
// A flag is stored as the word "True" or "False", with a capital letter, since properties go out
// as text.
void GAManager::SetUserProperty(const std::string& name, bool value) {
  SetUserProperty(name, std::string(value ? "True" : "False"));
}

void GAManager::VirtualCurrencyEarn(const std::string& currency, double value, const std::string& source) {
  LogEvent(fa::Analytics::EventEarnVirtualCurrency,
           {fa::Parameter(fa::Analytics::ParameterVirtualCurrencyName, currency),
            fa::Parameter(fa::Analytics::ParameterValue, value), fa::Parameter("source", source)});
}

void GAManager::VirtualCurrencySpent(const std::string& currency, double value, const std::string& itemName) {
  LogEvent(fa::Analytics::EventSpendVirtualCurrency,
           {fa::Parameter(fa::Analytics::ParameterVirtualCurrencyName, currency),
            fa::Parameter(fa::Analytics::ParameterValue, value),
            fa::Parameter(fa::Analytics::ParameterItemName, itemName)});
}

}  // namespace Vemko::Firebase::Analytics
