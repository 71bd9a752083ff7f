// Localisation: string tables per locale, the selected locale, and text components that follow it.
//
//   auto& loc = runtime.Extension<engine::Localization>();
//   loc.InitializeAsync();
//   co_await engine::WaitUntil([&] { return loc.IsDone(); });
//   loc.SetSelectedLocale(4);                      // index into AvailableLocales()
//   label->AddComponent<engine::LocalizedText>()->SetKey("msg_time_up");
//
// Content. "locales/locales.json" lists the locales in order: {"locales": [{"code": "en", "name":
// "English"}, ...]}; each has a table "locales/<code>.json", one JSON object from key to string. Both
// come through the runtime's content loader, so initialisation finishes in the frame loop, a few
// frames after InitializeAsync. It always finishes: a bad index falls back to English alone, a bad
// or missing table is logged and its locale shows English, and when the files have not all arrived
// within initTimeoutSeconds (unscaled) the tables that did are used and an error is logged.
//
// Selection. Until initialisation finishes nothing is selected; a SetSelectedLocale made meanwhile is
// kept and applied then, otherwise the first locale is selected. An unknown code or an index out of
// range selects English (the "en" entry, else the first) with a warning. Listeners hear every change of
// the selected locale, the first selection at the end of initialisation included.
//
// Look-up. GetString returns the selected locale's string; a key that table lacks comes from English;
// a key no table has comes back as the key itself. Each missing key is warned about once (per locale
// when English stood in), not on every call. Before initialisation finishes GetString returns the key
// and warns about nothing. Strings may hold {0}, {1}, ... filled from the arguments ("{{" and "}}"
// write braces; a placeholder without a matching argument stays as written).
//
// LocalizedText writes GetString(key, arguments) into the first component of its object that
// implements TextTarget: when enabled, on every locale change while enabled, and at once when SetKey or
// SetArguments is called. While disabled or inactive it does not listen; enabling it refreshes it, so a
// text hidden during a change is right when shown. Before initialisation finishes the text keeps what it
// shows. Main-thread only.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"

namespace engine {

class Runtime;
class JsonAsset;

struct Locale {
  std::string code;  // "en", "pt-BR", ...
  std::string name;  // shown to the player in its own language
  friend bool operator==(const Locale&, const Locale&) = default;
};

// "{0} stars" with {"3"} gives "3 stars"; see the header comment for the rules.
std::string FormatString(std::string_view pattern, const std::vector<std::string>& arguments);

class Localization {
 public:
  using Listener = std::function<void(const Locale&)>;

  explicit Localization(Runtime& runtime);
  ~Localization();
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  // Starts loading the index and the tables; later calls do nothing.
  void InitializeAsync();
  bool IsInitialized() const { return initialized_; }
  // The same, as a wait condition; asking starts the initialisation if nobody has, so a wait on it
  // cannot hang for want of a call.
  bool IsDone();

  const std::vector<Locale>& AvailableLocales() const { return locales_; }
  // Empty code and -1 until initialisation finishes.
  const Locale& SelectedLocale() const;
  int SelectedLocaleIndex() const { return selected_; }
  void SetSelectedLocale(const std::string& code);
  void SetSelectedLocale(int index);

  // Listeners are called in the order they were added; one may add or remove listeners.
  int AddLocaleChangedListener(Listener listener);
  void RemoveLocaleChangedListener(int id);

  std::string GetString(const std::string& key);
  std::string GetString(const std::string& key, const std::vector<std::string>& arguments);
  // In the selected table or the English one.
  bool HasString(const std::string& key) const;

  float initTimeoutSeconds = 10;

  // What initialisation takes from the index and from one locale's table, by the rules above (null:
  // the file did not load). Each logs what it skips; ReadTable is false when there is no table.
  using StringTable = std::unordered_map<std::string, std::string>;
  static std::vector<Locale> ReadIndex(const JsonAsset* index);
  static bool ReadTable(const std::string& code, const JsonAsset* table, StringTable& strings);

 private:
  using Table = StringTable;
  struct Pending {
    bool set = false;
    bool byIndex = false;
    int index = 0;
    std::string code;
  };

  void OnIndex(const JsonAsset* index);
  void OnTable(const std::string& code, const JsonAsset* table);
  void CheckTimeout();
  void Finish();
  int FallbackIndex() const;
  int ResolveCode(const std::string& code) const;
  int ResolveIndex(int index) const;
  void Select(int index);
  const Table* TableOf(int index) const;
  void WarnOnce(const std::string& what, const std::string& text);

  Runtime& runtime_;
  bool started_ = false;
  bool initialized_ = false;
  int hook_ = 0;
  double startedAt_ = 0;
  std::set<std::string> loading_;  // content keys not yet completed
  std::vector<Locale> locales_;
  std::map<std::string, Table> tables_;  // by locale code
  int selected_ = -1;
  Pending pending_;
  std::map<int, Listener> listeners_;
  int nextListener_ = 1;
  std::set<std::string> warned_;
};

class LocalizedText : public Component {
 public:
  LocalizedText() = default;
  explicit LocalizedText(std::string k) : key(std::move(k)) {}
  LocalizedText(const LocalizedText& other)
      : Component(other), key(other.key), arguments(other.arguments), suffix(other.suffix) {}

  std::string key;
  std::vector<std::string> arguments;  // {0}, {1}, ... of the string
  // Written after the string as it is, untranslated (a name after "Next up:"), on every refresh.
  std::string suffix;

  void SetKey(std::string newKey);
  void SetSuffix(std::string newSuffix);
  void SetArguments(std::vector<std::string> newArguments);
  // Writes the current string now, when enabled and initialised.
  void Refresh();

  std::string TypeName() const override { return "LocalizedText"; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int listener_ = 0;
  bool warnedNoTarget_ = false;
};

}  // namespace engine
