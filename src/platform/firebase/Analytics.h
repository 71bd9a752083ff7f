// Stand-in for the analytics SDK: events with typed parameters and user properties, appended as JSON
// lines to "analytics.jsonl" in the data folder. Safe to call from any thread.
//
// Each call appends one line and flushes it, so a crash loses nothing already logged:
//   {"t":12.5,"event":"level_start","params":{"level":3}}
//   {"t":12.5,"user_property":"skin","value":"2"}
// "t" is the service clock's time; parameters keep their order. Before SetOutputFolder, and while the
// file cannot be written, lines are kept in memory only; a write failure is logged once until a line
// is written again.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform::firebase {

struct Parameter {
  std::string name;
  std::variant<std::string, int64_t, double> value;
  Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
  Parameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
  Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
  Parameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
  Parameter(std::string n, double v) : name(std::move(n)), value(v) {}
};

class Analytics {
 public:
  static constexpr const char* EventEarnVirtualCurrency = "earn_virtual_currency";
  static constexpr const char* EventSpendVirtualCurrency = "spend_virtual_currency";
  static constexpr const char* ParameterVirtualCurrencyName = "virtual_currency_name";
  static constexpr const char* ParameterValue = "value";
  static constexpr const char* ParameterItemName = "item_name";

  static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters = {});
  static void SetUserProperty(const std::string& name, const std::string& value);

  // The data folder; the file is opened for append at the next line. Empty stops writing to disk.
  static void SetOutputFolder(const std::string& folder);

  // Every line logged since the start or the last Reset, oldest first, without the newline.
  static std::vector<std::string> LoggedLines();
  // Forgets the lines, the folder and a logged write failure, and closes the file (tests).
  static void Reset();
};

}  // namespace platform::firebase
