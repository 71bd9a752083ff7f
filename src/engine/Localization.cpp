/*
 * Loads a list of locales, then one string table for each, and answers key look-ups from the
 * selected table with English behind it. InitializeAsync or IsDone starts a chain of callbacks,
 * OnIndex then OnTable, that ends in Finish once loading_ is empty; CheckTimeout is the other way
 * there. Locale choices made before that wait in pending_. Select announces a change to the
 * listeners, which is how each enabled LocalizedText rewrites its text.
 */
#include "engine/Localization.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/ContentJson.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/TextTarget.h"

namespace engine {
namespace {

constexpr const char* kIndexKey = "locales/locales";
constexpr const char* kEnglish = "en";

std::string TableKey(const std::string& code) { return std::string("locales/") + code; }

// Locale codes become file names, so only tags like "pt-BR" pass.
bool IsLocaleCode(const std::string& code) {
  // Since '.' and '/' also fail the test below, a code such as "../x" never becomes part of a
  // content key.
  if (code.empty() || code.size() > 16) return false;
  for (char c : code)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

}  // namespace

// Replaces "{n}" with arguments[n] in one pass; inserted text is not scanned again. With arguments
// "3" and "5", "{0} of {1}" gives "3 of 5", while "{{0}}" gives a literal "{0}".
std::string FormatString(std::string_view pattern, const std::vector<std::string>& arguments) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
    if ((c == '{' || c == '}') && doubled) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      size_t close = pattern.find('}', i + 1);
      std::string_view digits =
          close == std::string_view::npos ? std::string_view{} : pattern.substr(i + 1, close - i - 1);
      // Six digits at most keep std::stoul within range, so it cannot throw here. Anything else
      // between the braces, such as "{name}", is copied as it stands.
      bool number = !digits.empty() && digits.size() <= 6 &&
                    digits.find_first_not_of("0123456789") == std::string_view::npos;
      if (number) {
        size_t index = std::stoul(std::string(digits));
        // A number without an argument leaves its placeholder visible: "{2}" with two arguments
        // stays "{2}".
        if (index < arguments.size())
          out += arguments[index];
        else
          out.append(pattern.substr(i, close - i + 1));
        // The loop's own ++i then steps past the closing brace.
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// ---- loading ---------------------------------------------------------------------------------------

Localization::Localization(Runtime& runtime) : runtime_(runtime) {}

Localization::~Localization() {
  // The content loader is gone by now (the runtime drops it before its extensions); its pending
  // callbacks were cancelled with it.
  if (hook_) runtime_.RemoveHook(hook_);
}

// Repeated calls do nothing, because started_ is set before any work begins.
void Localization::InitializeAsync() {
  if (started_) return;
  started_ = true;
  startedAt_ = runtime_.time.unscaledTime;
  // The hook runs CheckTimeout until Finish removes it; unscaledTime is used for both ends of the
  // measurement.
  hook_ = runtime_.AddHook(HookSlot::Localization, [this] { CheckTimeout(); });
  loading_.insert(kIndexKey);
  runtime_.content().LoadAsync<JsonAsset>(kIndexKey,
                                          [this](std::shared_ptr<JsonAsset> index) { OnIndex(index.get()); });
}

// Asking also starts the loading, so a caller that merely polls this will get a result in time.
bool Localization::IsDone() {
  InitializeAsync();
  return initialized_;
}

// Never returns an empty list, which lets Finish index locales_ without a check. A null index
// skips the parsing and ends with the English entry.
std::vector<Locale> Localization::ReadIndex(const JsonAsset* index) {
  std::vector<Locale> locales;
  const nlohmann::json* list = nullptr;
  if (index && index->document().is_object() && index->document().contains("locales") &&
      index->document().at("locales").is_array())
    list = &index->document().at("locales");
  else if (index)
    Log::Error("Localization: " + std::string(kIndexKey) + ".json has no \"locales\" list");
  if (list) {
    int position = 0;
    for (const nlohmann::json& entry : *list) {
      ++position;
      bool wellFormed = entry.is_object() && entry.contains("code") && entry.at("code").is_string() &&
                        entry.contains("name") && entry.at("name").is_string();
      std::string code = wellFormed ? entry.at("code").get<std::string>() : std::string();
      if (!wellFormed || !IsLocaleCode(code)) {
        Log::Error("Localization: locale entry " + std::to_string(position) +
                   " needs a \"code\" such as \"pt-BR\" and a \"name\"; skipped");
        continue;
      }
      // Codes must be unique because the content key, the loading_ entry and the tables_ entry are
      // all derived from them.
      bool duplicate = false;
      for (const Locale& l : locales) duplicate = duplicate || l.code == code;
      if (duplicate) {
        Log::Warning("Localization: locale '" + code + "' is listed twice; the first entry is kept");
        continue;
      }
      locales.push_back({code, entry.at("name").get<std::string>()});
    }
  }
  if (locales.empty()) {
    Log::Error("Localization: no usable locale list; only English is offered");
    locales.push_back({kEnglish, "English"});
  }
  return locales;
}

// False means no entry is made in tables_, which GetString later uses to tell a failed table from
// one with gaps. Entries that are not strings are left out, but the table still counts as good.
bool Localization::ReadTable(const std::string& code, const JsonAsset* table, StringTable& strings) {
  if (!table || !table->document().is_object()) {
    Log::Error("Localization: no usable string table for '" + code + "'" +
               (table ? " (not a JSON object)" : "") + "; English is shown instead");
    return false;
  }
  // Bad entries are counted so that a broken table gives one warning instead of one per entry.
  int skipped = 0;
  std::string firstSkipped;
  for (const auto& [k, v] : table->document().items()) {
    if (v.is_string()) {
      strings[k] = v.get<std::string>();
    } else if (skipped++ == 0) {
      firstSkipped = k;
    }
  }
  if (skipped > 0)
    Log::Warning("Localization: " + std::to_string(skipped) + " entries of the '" + code +
                 "' table are not strings (first: " + TextExcerpt(firstSkipped) +
                 "); English is shown for them");
  return true;
}

void Localization::OnIndex(const JsonAsset* index) {
  loading_.erase(kIndexKey);
  // The shared_ptr held by the calling lambda keeps `index` alive past this release, so it can
  // still be read below.
  runtime_.content().Release(kIndexKey);
  locales_ = ReadIndex(index);
  for (const Locale& l : locales_) {
    std::string key = TableKey(l.code);
    loading_.insert(key);
    runtime_.content().LoadAsync<JsonAsset>(
        key, [this, code = l.code](std::shared_ptr<JsonAsset> table) { OnTable(code, table.get()); });
  }
}

// Tables may arrive in any order. A failed one leaves loading_ as well, so it cannot hold up the
// others, and whichever comes last calls Finish.
void Localization::OnTable(const std::string& code, const JsonAsset* table) {
  std::string key = TableKey(code);
  loading_.erase(key);
  runtime_.content().Release(key);
  StringTable strings;
  if (ReadTable(code, table, strings)) tables_[code] = std::move(strings);
  if (loading_.empty()) Finish();
}

void Localization::CheckTimeout() {
  // Being initialized already or still within the limit both mean there is nothing to do.
  if (initialized_ || runtime_.time.unscaledTime - startedAt_ < initTimeoutSeconds) return;
  Log::Error("Localization: the string tables did not all load within " +
             std::to_string(static_cast<int>(initTimeoutSeconds)) + " s; going on with those that did");
  for (const std::string& key : loading_) runtime_.content().Release(key);  // drops their callbacks
  loading_.clear();
  // The list is still empty when the index itself never arrived, and Finish needs at least one
  // entry.
  if (locales_.empty()) locales_.push_back({kEnglish, "English"});
  Finish();
}

// Both the last table and the timeout end here. initialized_ is set first because Select calls
// listeners, and GetString and LocalizedText::Refresh do nothing useful until it is true.
void Localization::Finish() {
  initialized_ = true;
  if (hook_) runtime_.RemoveHook(hook_);
  hook_ = 0;
  // Without an earlier request the first locale of the list is selected, whether or not it is
  // English.
  int index = 0;
  // The request was stored unchecked, so it is resolved only now that the list is known.
  if (pending_.set) index = pending_.byIndex ? ResolveIndex(pending_.index) : ResolveCode(pending_.code);
  pending_ = {};
  Log::Info("Localization: " + std::to_string(locales_.size()) + " locales, " + locales_[index].code +
            " selected");
  Select(index);
}

// ---- selection -------------------------------------------------------------------------------------

int Localization::FallbackIndex() const {
  // When "en" is not listed, the first locale takes the role of English in every fallback.
  for (size_t i = 0; i < locales_.size(); ++i)
    if (locales_[i].code == kEnglish) return static_cast<int>(i);
  return 0;
}

int Localization::ResolveCode(const std::string& code) const {
  // The match is exact, so "pt-br" does not find "pt-BR" and falls back.
  for (size_t i = 0; i < locales_.size(); ++i)
    if (locales_[i].code == code) return static_cast<int>(i);
  Log::Warning("Localization: there is no locale '" + code + "'; using English");
  return FallbackIndex();
}

int Localization::ResolveIndex(int index) const {
  if (index >= 0 && index < static_cast<int>(locales_.size())) return index;
  Log::Warning("Localization: locale index " + std::to_string(index) + " is out of range (" +
               std::to_string(locales_.size()) + " locales); using English");
  return FallbackIndex();
}

// While nothing is selected the result is a shared empty Locale, so the reference is valid at any
// time.
const Locale& Localization::SelectedLocale() const {
  static const Locale none;
  return selected_ >= 0 ? locales_[selected_] : none;
}

void Localization::SetSelectedLocale(const std::string& code) {
  // Before loading ends the request is only remembered; a later one, by code or by index, replaces
  // it.
  if (!initialized_) {
    pending_ = {true, false, 0, code};
    return;
  }
  Select(ResolveCode(code));
}

void Localization::SetSelectedLocale(int index) {
  if (!initialized_) {
    pending_ = {true, true, index, {}};
    return;
  }
  Select(ResolveIndex(index));
}

void Localization::Select(int index) {
  // Choosing the current locale again notifies nobody.
  if (index == selected_) return;
  selected_ = index;
  const Locale locale = locales_[index];
  // Listeners may add or remove listeners while being called, so the loop walks a copy of the ids.
  // One removed during the round is skipped by the find, and one added during it is not called.
  std::vector<int> ids;
  for (const auto& [id, fn] : listeners_) ids.push_back(id);
  for (int id : ids) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) continue;
    Listener fn = it->second;  // the listener may remove itself
    fn(locale);
  }
}

// Ids count upwards and are not handed out again, so a stale id cannot remove someone else's
// listener.
int Localization::AddLocaleChangedListener(Listener listener) {
  int id = nextListener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void Localization::RemoveLocaleChangedListener(int id) { listeners_.erase(id); }

// ---- look-up ---------------------------------------------------------------------------------------

const Localization::Table* Localization::TableOf(int index) const {
  // Null covers both an index outside the list, such as -1 before the first selection, and a
  // locale whose table did not load.
  if (index < 0 || index >= static_cast<int>(locales_.size())) return nullptr;
  auto it = tables_.find(locales_[index].code);
  return it == tables_.end() ? nullptr : &it->second;
}

// `what` identifies the problem: "<code>\n<key>" for a gap in one table, "\n<key>" for a key found
// nowhere. The same key can therefore be reported once per locale.
void Localization::WarnOnce(const std::string& what, const std::string& text) {
  if (warned_.insert(what).second) Log::Warning(text);
}

// Looks in the selected table, then in the fallback one, and finally returns the key itself so
// that something is shown. Before loading ends it returns the key without a warning, since the
// string may yet arrive.
std::string Localization::GetString(const std::string& key) {
  if (!initialized_) return key;
  const Table* selected = TableOf(selected_);
  if (selected)
    if (auto it = selected->find(key); it != selected->end()) return it->second;
  int fallback = FallbackIndex();
  if (fallback != selected_)
    if (const Table* english = TableOf(fallback))
      if (auto it = english->find(key); it != english->end()) {
        // A table that failed to load was reported once already; only gaps in a good one are news.
        if (selected)
          WarnOnce(locales_[selected_].code + "\n" + key,
                   "Localization: '" + key + "' is missing from the '" + locales_[selected_].code +
                       "' table; English is shown");
        return it->second;
      }
  WarnOnce("\n" + key, "Localization: no string for key '" + key + "'");
  return key;
}

std::string Localization::GetString(const std::string& key, const std::vector<std::string>& arguments) {
  std::string text = GetString(key);
  // With no arguments the text skips FormatString, so a doubled "{{" stays doubled.
  return arguments.empty() ? text : FormatString(text, arguments);
}

bool Localization::HasString(const std::string& key) const {
  // These are the two tables GetString consults, but a miss here logs nothing.
  for (const Table* t : {TableOf(selected_), TableOf(FallbackIndex())})
    if (t && t->count(key)) return true;
  return false;
}

// ---- text component --------------------------------------------------------------------------------

void LocalizedText::SetKey(std::string newKey) {
  // The new value is stored even while the component is disabled; the Refresh in OnEnable shows it
  // later.
  key = std::move(newKey);
  Refresh();
}

void LocalizedText::SetArguments(std::vector<std::string> newArguments) {
  arguments = std::move(newArguments);
  Refresh();
}

void LocalizedText::SetSuffix(std::string newSuffix) {
  suffix = std::move(newSuffix);
  Refresh();
}

void LocalizedText::Refresh() {
  // Leaving early loses nothing: OnEnable refreshes again, and the end of loading reaches this
  // method through the locale listener.
  if (!isActiveAndEnabled() || key.empty()) return;
  Localization& loc = runtime().Extension<Localization>();
  if (!loc.IsInitialized()) return;
  TextTarget* target = gameObject()->GetComponent<TextTarget>();
  if (!target) {
    if (!warnedNoTarget_)
      Log::Warning("LocalizedText on '" + gameObject()->name + "': no text component to write '" + key +
                   "' into");
    warnedNoTarget_ = true;
    return;
  }
  // The suffix is added after formatting, so braces in it are plain text.
  target->SetText(loc.GetString(key, arguments) + suffix);
}

void LocalizedText::OnEnable() {
  // The listener holds a weak handle instead of `this`, so a call after the component is destroyed
  // does nothing.
  Handle<LocalizedText> self(this);
  listener_ = runtime().Extension<Localization>().AddLocaleChangedListener([self](const Locale&) {
    if (self) self->Refresh();
  });
  // Listeners hear only of later changes, so a locale selected before this point has to be applied
  // here.
  Refresh();
}

void LocalizedText::OnDisable() {
  // Changes made while disabled go unheard; the next OnEnable catches up.
  runtime().Extension<Localization>().RemoveLocaleChangedListener(listener_);
  listener_ = 0;
}

}  // namespace engine
