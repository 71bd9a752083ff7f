#include "services/GAManager.h"

#include <cstdio>

#include "services/FirebaseManager.h"

namespace Vemko::Firebase::Analytics {
namespace fa = platform::firebase;

bool GAManager::CanLog() {
  // Only look: asking for FirebaseManager::Instance here would create one on a gate check. A manager
  // that never woke up has not initialized either.
  if (!Utilities::ServiceRuntime::OnMainThread() || !FirebaseManager::Exists()) return false;
  return FirebaseManager::Instance()->IsInitialized();
}

void GAManager::LogEvent(const std::string& eventName) {
  if (CanLog()) fa::Analytics::LogEvent(eventName);
}
void GAManager::LogEvent(const std::string& e, const std::string& p, const std::string& v) {
  if (CanLog()) fa::Analytics::LogEvent(e, {fa::Parameter(p, v)});
}
void GAManager::LogEvent(const std::string& e, const std::string& p, int v) {
  if (CanLog()) fa::Analytics::LogEvent(e, {fa::Parameter(p, static_cast<int64_t>(v))});
}
void GAManager::LogEvent(const std::string& e, const std::string& p, int64_t v) {
  if (CanLog()) fa::Analytics::LogEvent(e, {fa::Parameter(p, v)});
}
void GAManager::LogEvent(const std::string& e, const std::string& p, double v) {
  if (CanLog()) fa::Analytics::LogEvent(e, {fa::Parameter(p, v)});
}
void GAManager::LogEvent(const std::string& e, const std::vector<fa::Parameter>& parameters) {
  if (CanLog()) fa::Analytics::LogEvent(e, parameters);
}

std::string GAManager::CheckpointName(int path, int checkpoint) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "checkpoint_%02d_%02d", path, checkpoint);
  return buf;
}

void GAManager::Checkpoint(int path, int checkpoint) {
  if (CanLog()) fa::Analytics::LogEvent(CheckpointName(path, checkpoint));
}

void GAManager::SetUserProperty(const std::string& name, const std::string& value) {
  if (CanLog()) fa::Analytics::SetUserProperty(name, value);
}
void GAManager::SetUserProperty(const std::string& name, int value) { SetUserProperty(name, std::to_string(value)); }
void GAManager::SetUserProperty(const std::string& name, int64_t value) {
  SetUserProperty(name, std::to_string(value));
}
void GAManager::SetUserProperty(const std::string& name, bool value) {
  SetUserProperty(name, std::string(value ? "True" : "False"));
}

void GAManager::VirtualCurrencyEarn(const std::string& currency, double value, const std::string& source) {
  if (!CanLog()) return;
  fa::Analytics::LogEvent(fa::Analytics::EventEarnVirtualCurrency,
                          {fa::Parameter(fa::Analytics::ParameterVirtualCurrencyName, currency),
                           fa::Parameter(fa::Analytics::ParameterValue, value), fa::Parameter("source", source)});
}

void GAManager::VirtualCurrencySpent(const std::string& currency, double value, const std::string& itemName) {
  if (!CanLog()) return;
  fa::Analytics::LogEvent(fa::Analytics::EventSpendVirtualCurrency,
                          {fa::Parameter(fa::Analytics::ParameterVirtualCurrencyName, currency),
                           fa::Parameter(fa::Analytics::ParameterValue, value),
                           fa::Parameter(fa::Analytics::ParameterItemName, itemName)});
}

}  // namespace Vemko::Firebase::Analytics
