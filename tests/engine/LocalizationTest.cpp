/*
 * Checks the localisation extension end to end: loading the locale list and string tables, looking
 * up and formatting strings, refreshing bound texts, and finding a font file that can draw them.
 * Most localisation tests write JSON into a scratch folder, point a runtime's content path at it,
 * and then run frames until loading is over, because results arrive in the frame loop. Bound texts
 * are observed through a stub component that records what was written to it, and warnings through
 * a log sink. A sink is created at the point from which messages should count, so where it is
 * declared is part of the check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ContentTestSupport.h"
#include "engine/ContentJson.h"
#include "engine/Fonts.h"
#include "engine/Json.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/TextTarget.h"

using namespace engine;
using engine::test::ScratchFolder;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Stands in for a real text component. The counter tells a rewrite of the same string from no
// write at all, which comparing the text could not. Assigning `text` directly, as one test does,
// leaves the counter alone.
class Label : public Component, public TextTarget {
 public:
  std::string text;
  int writes = 0;
  void SetText(const std::string& t) override {
    text = t;
    ++writes;
  }
  const std::string& GetText() const override { return text; }
};

// Runs frames until the tables are in. Each frame waits for the loads handed to the workers, so the
// initialisation's time-out (in run time) never depends on how fast they read; the frame bound only
// keeps a broken test from hanging.
bool Initialize(Runtime& rt) {
  rt.content().SetWaitForWorkers(true);
  Localization& loc = rt.Extension<Localization>();
  // Some tests have already called InitializeAsync when they get here, so the second call must not
  // start a second selection: their listeners still expect a single "en" notification.
  loc.InitializeAsync();
  // 5000 frames are about 83 s of run time and, with the sleep of 1 ms in each, at least 5 s of
  // real time.
  for (int i = 0; i < 5000 && !loc.IsInitialized(); ++i) {
    rt.Frame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return loc.IsInitialized();
}

std::vector<std::string> Codes(const Localization& loc) {
  std::vector<std::string> out;
  for (const Locale& l : loc.AvailableLocales()) out.push_back(l.code);
  return out;
}

// The order matters, since tests select by index: "en" is 0 and "vi" is 1.
const char* kTwoLocales =
    R"({"locales": [{"code": "en", "name": "English"}, {"code": "vi", "name": "Tiếng Việt"}]})";

// A runtime over a content folder of the test's own.
class LocalizationTest : public testing::Test {
 protected:
  // The content path has to be in place before a test starts loading, so it is set here and not in
  // the test bodies.
  LocalizationTest() {
    rt.application.contentPath = folder.Path();
    loc.initTimeoutSeconds = 1e6f;  // only the timeout test relies on it
  }
  void Write(const std::string& file, const std::string& text) { folder.Write("locales/" + file, text); }
  // The "vi" table has no "bye". The tests of the English fallback depend on that gap, so adding
  // the key would break them.
  void WriteTwoLocales() {
    Write("locales.json", kTwoLocales);
    Write("en.json", R"({"hello": "Hello", "bye": "Goodbye", "stars": "{0} stars"})");
    Write("vi.json", R"({"hello": "Xin chào", "stars": "{0} sao"})");
  }
  // Builds an object named after its key. The active state is set before the components are added,
  // so an inactive text is not live even for a moment, and the label goes in first so that
  // LocalizedText has a target from the start.
  Label* Text(const std::string& key, bool active = true) {
    SceneObject* o = rt.CreateObject(key);
    o->SetActive(active);
    Label* label = o->AddComponent<Label>();
    o->AddComponent<LocalizedText>(key);
    return label;
  }

  // Members are built in this order and destroyed in reverse: `loc` needs a living runtime to
  // refer to, and the folder outlasts the runtime that reads from it.
  ScratchFolder folder;
  Runtime rt{1};
  Localization& loc = rt.Extension<Localization>();
};
}  // namespace

// ---- the packaged tables -----------------------------------------------------------------------------

TEST(LocalizationContent, InitialisesThroughTheFrameLoopWithTheLocalesInOrder) {
  // No content path is set here, so the runtime reads its default content and not a scratch
  // folder.
  Runtime rt(1);
  Localization& loc = rt.Extension<Localization>();
  std::vector<std::string> heard;
  // The listener is added before loading starts; added later, it could miss the first selection.
  loc.AddLocaleChangedListener([&](const Locale& l) { heard.push_back(l.code); });
  loc.InitializeAsync();
  EXPECT_FALSE(loc.IsDone()) << "completions only arrive in the frame loop";
  // While nothing is selected the index is -1, which is not a valid position in the list.
  EXPECT_EQ(loc.SelectedLocaleIndex(), -1);
  ASSERT_TRUE(Initialize(rt));

  std::vector<Locale> expected = {{"en", "English"},
                                  {"fil", "Filipino"},
                                  {"id", "Bahasa Indonesia"},
                                  {"pt-BR", "Português (Brasil)"},
                                  {"vi", "Tiếng Việt"}};
  EXPECT_THAT(loc.AvailableLocales(), ElementsAreArray(expected));
  EXPECT_EQ(loc.SelectedLocale().code, "en");
  EXPECT_THAT(heard, ElementsAre("en")) << "the first selection is a change too";
}

TEST(LocalizationContent, LooksUpEachLocalesOwnStrings) {
  Runtime rt(1);
  Localization& loc = rt.Extension<Localization>();
  ASSERT_TRUE(Initialize(rt));
  // The indices follow the list checked in the test above: 0 en, 1 fil, 2 id, 3 pt-BR, 4 vi. A new
  // locale that sorts between them shifts the later ones.
  struct Case {
    int index;
    const char* key;
    const char* text;
  };
  for (const Case& c : {Case{0, "msg_time_up", "Time's up!"}, Case{1, "key_theme_School", "Paaralan"},
                        Case{2, "key_theme_Beach", "Pantai"}, Case{3, "msg_next_up", "A seguir:"},
                        Case{4, "msg_time_up", "Hết giờ!"}, Case{4, "key_theme_Universe", "Vũ trụ"}}) {
    loc.SetSelectedLocale(c.index);
    EXPECT_EQ(loc.GetString(c.key), c.text) << c.index << " " << c.key;
  }
}

// The tables' keys, texts and fit are checked in LocaleTablesTest.cpp.

// ---- look-up and selection ---------------------------------------------------------------------------

TEST_F(LocalizationTest, MissingKeyShowsEnglishOrTheKeyAndWarnsOnce) {
  WriteTwoLocales();
  ASSERT_TRUE(Initialize(rt));
  loc.SetSelectedLocale("vi");
  TestLogSink log;
  // Nine look-ups may write two lines in total: one for "bye", which falls back to English, and
  // one for the key that neither table has. The check on the total also catches stray messages of
  // other kinds.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loc.GetString("hello"), "Xin chào");
    EXPECT_EQ(loc.GetString("bye"), "Goodbye");
    EXPECT_EQ(loc.GetString("key_nowhere"), "key_nowhere");
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "'bye' is missing from the 'vi' table"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "no string for key 'key_nowhere'"), 1);
  EXPECT_EQ(log.Lines().size(), 2u);

  loc.SetSelectedLocale("en");
  EXPECT_EQ(loc.GetString("key_nowhere"), "key_nowhere");
  EXPECT_EQ(log.Lines().size(), 2u) << "a missing key is told once, whatever the locale";
  EXPECT_TRUE(loc.HasString("bye"));
  EXPECT_FALSE(loc.HasString("key_nowhere"));
}

TEST_F(LocalizationTest, GetStringBeforeInitialisationReturnsTheKeyQuietly) {
  WriteTwoLocales();
  // The sink is in place before the early look-up, so a warning from then or from the loading that
  // follows would be counted.
  TestLogSink log;
  EXPECT_EQ(loc.GetString("hello"), "hello");
  ASSERT_TRUE(Initialize(rt));
  EXPECT_EQ(loc.GetString("hello"), "Hello");
  EXPECT_EQ(log.Count(LogLevel::Warning, "hello"), 0);
}

TEST_F(LocalizationTest, LocaleChangeNotifiesAndRefreshesBoundTexts) {
  WriteTwoLocales();
  Label* shown = Text("hello");
  // Written past SetText, so it plays the part of text that was there before localisation.
  shown->text = "authored";
  Label* hidden = Text("hello", false);
  Label* counted = Text("stars");
  // The arguments are given before a table exists and must be kept: the same "3" later fills both
  // "{0} stars" and "{0} sao".
  counted->gameObject()->GetComponent<LocalizedText>()->SetArguments({"3"});
  std::vector<Locale> heard;
  loc.AddLocaleChangedListener([&](const Locale& l) { heard.push_back(l); });

  loc.InitializeAsync();
  // A single frame, run without waiting for the workers, leaves loading unfinished; the helper
  // below then carries the same initialisation to its end.
  rt.Frame(kFrame);
  EXPECT_FALSE(loc.IsInitialized());
  EXPECT_EQ(shown->text, "authored") << "a text keeps what it shows until the tables are in";
  ASSERT_TRUE(Initialize(rt));
  EXPECT_EQ(shown->text, "Hello");
  EXPECT_EQ(counted->text, "3 stars");

  loc.SetSelectedLocale(1);
  // Exactly two entries, although InitializeAsync has run twice by now.
  EXPECT_THAT(heard, ElementsAre(Locale{"en", "English"}, Locale{"vi", "Tiếng Việt"}));
  EXPECT_EQ(shown->text, "Xin chào");
  EXPECT_EQ(counted->text, "3 sao");
  EXPECT_EQ(hidden->writes, 0) << "an inactive text does not listen";

  hidden->gameObject()->SetActive(true);
  EXPECT_EQ(hidden->text, "Xin chào") << "enabled later, it shows the locale of now";

  // The count is compared, not the text: a needless refresh would write the same words again and
  // go unnoticed otherwise.
  int writes = shown->writes;
  loc.SetSelectedLocale("vi");
  EXPECT_EQ(heard.size(), 2u) << "selecting the selected locale is no change";
  EXPECT_EQ(shown->writes, writes);

  // A new key shows at once, without a frame or a locale change. With "vi" selected, "bye" comes
  // from the English table.
  shown->gameObject()->GetComponent<LocalizedText>()->SetKey("bye");
  EXPECT_EQ(shown->text, "Goodbye");

  // A destroyed text stops listening; a change after it must not reach it.
  rt.Destroy(shown->gameObject());
  rt.Frame(kFrame);
  loc.SetSelectedLocale("en");
  // Read from the label that is still alive; `shown` points at a destroyed component by now and
  // must not be read.
  EXPECT_EQ(hidden->text, "Hello");
}

TEST_F(LocalizationTest, ATextWithoutATargetWarnsOnce) {
  WriteTwoLocales();
  SceneObject* o = rt.CreateObject("bare");
  auto* text = o->AddComponent<LocalizedText>("hello");
  ASSERT_TRUE(Initialize(rt));
  // Created after initialisation, so the one warning given there is not seen, and the refresh, the
  // locale change and the new key must add none.
  TestLogSink log;
  text->Refresh();
  loc.SetSelectedLocale("vi");
  text->SetKey("stars");
  EXPECT_EQ(log.Count(LogLevel::Warning, "no text component"), 0) << "already told during initialisation";

  // The second object is made while the sink listens, so its first warning is caught. It also
  // shows that the warning is held back per text and not once for the whole run.
  SceneObject* other = rt.CreateObject("bare2");
  auto* second = other->AddComponent<LocalizedText>("hello");
  second->Refresh();
  second->Refresh();
  EXPECT_EQ(log.Count(LogLevel::Warning, "LocalizedText on 'bare2': no text component"), 1);
}

TEST_F(LocalizationTest, SelectionOutOfRangeFallsBackToEnglish) {
  // English is not first here, so falling back means finding it, not taking entry 0.
  Write("locales.json",
        R"({"locales": [{"code": "vi", "name": "Tiếng Việt"}, {"code": "en", "name": "English"}]})");
  Write("en.json", R"({"hello": "Hello"})");
  Write("vi.json", R"({"hello": "Xin chào"})");
  loc.SetSelectedLocale(0);  // before initialisation: kept and applied then
  ASSERT_TRUE(Initialize(rt));
  EXPECT_EQ(loc.SelectedLocale().code, "vi");

  struct Case {
    const char* what;
    std::function<void()> select;
  };
  // With two locales, 2 is the first index past the end. The unknown code goes through the
  // overload that takes a string.
  for (const Case& c : {Case{"index -1", [&] { loc.SetSelectedLocale(-1); }},
                        Case{"index past the end", [&] { loc.SetSelectedLocale(2); }},
                        Case{"a stored index far out", [&] { loc.SetSelectedLocale(99); }},
                        Case{"unknown code", [&] { loc.SetSelectedLocale(std::string("xx")); }}}) {
    SCOPED_TRACE(c.what);
    // Going back to "vi" makes each fallback a real change; without it, later cases would start in
    // English and pass even if nothing happened. The sink comes after this step, so it hears just
    // the bad selection.
    loc.SetSelectedLocale("vi");
    TestLogSink log;
    c.select();
    EXPECT_EQ(loc.SelectedLocale().code, "en");
    EXPECT_EQ(loc.SelectedLocaleIndex(), 1);
    EXPECT_EQ(loc.GetString("hello"), "Hello");
    EXPECT_EQ(log.Count(LogLevel::Warning, "using English"), 1);
  }
}

TEST_F(LocalizationTest, ABadIndexBeforeInitialisationIsCheckedWhenTheListArrives) {
  WriteTwoLocales();
  loc.SetSelectedLocale(7);
  // The bad index was given before the sink existed, so the warning counted below must come from
  // initialisation, when the list's length is known.
  TestLogSink log;
  ASSERT_TRUE(Initialize(rt));
  EXPECT_EQ(loc.SelectedLocale().code, "en");
  EXPECT_EQ(log.Count(LogLevel::Warning, "locale index 7 is out of range (2 locales)"), 1);
}

// ---- bad files ---------------------------------------------------------------------------------------

TEST_F(LocalizationTest, BadFilesAreLoggedAndEnglishStandsIn) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // under locales/; "" leaves a file out
    std::vector<std::string> codes;
    const char* log;                               // a line that must have been written
    std::map<std::string, std::string> viStrings;  // expected with "vi" selected, when listed
  };
  const std::string en = R"({"a": "A", "b": "B"})";
  // In the case with six list entries, two survive: "en" and "vi". The path-like code, the entry
  // without a code, the second "en" and the number are dropped. The message counts from one, so
  // "entry 3" is the one that has just a name. Where the list itself is unusable, "en" is still
  // offered and its table still loaded.
  const Case cases[] = {
      {"no index", {{"en.json", en}}, {"en"}, "no usable locale list", {}},
      {"index is not JSON", {{"locales.json", "{{{"}, {"en.json", en}}, {"en"}, "no usable locale list", {}},
      {"index without a list",
       {{"locales.json", R"({"langs": []})"}, {"en.json", en}},
       {"en"},
       "has no \"locales\" list",
       {}},
      {"entries that are not locales",
       {{"locales.json",
         R"({"locales": [{"code": "../en", "name": "x"}, {"code": "en", "name": "English"}, {"name": "no code"},
                         {"code": "en", "name": "again"}, {"code": "vi", "name": "Tiếng Việt"}, 5]})"},
        {"en.json", en},
        {"vi.json", R"({"a": "Á", "b": "Bê"})"}},
       {"en", "vi"},
       "locale entry 3 needs a \"code\"",
       {{"a", "Á"}}},
      {"table is not an object",
       {{"locales.json", kTwoLocales}, {"en.json", en}, {"vi.json", "[1, 2]"}},
       {"en", "vi"},
       "no usable string table for 'vi' (not a JSON object)",
       {{"a", "A"}, {"b", "B"}}},
      {"table missing",
       {{"locales.json", kTwoLocales}, {"en.json", en}},
       {"en", "vi"},
       "no usable string table for 'vi'",
       {{"a", "A"}}},
      {"table nested too deep",
       {{"locales.json", kTwoLocales},
        {"en.json", en},
        {"vi.json", R"({"a": )" + std::string(20000, '[') + std::string(20000, ']') + "}"}},
       {"en", "vi"},
       "\"locales/vi\": arrays and objects nested deeper than 64 levels",
       {{"a", "A"}, {"b", "B"}}},
      {"a long key that is not a string",
       {{"locales.json", kTwoLocales},
        {"en.json", en},
        {"vi.json", "{\"" + std::string(100000, 'k') + "\": 5}"}},
       {"en", "vi"},
       "1 entries of the 'vi' table are not strings (first: \"kkkkkkkkkk",
       {{"a", "A"}}},
      {"values that are not strings",
       {{"locales.json", kTwoLocales}, {"en.json", en}, {"vi.json", R"({"a": 5, "b": "Bê", "c": null})"}},
       {"en", "vi"},
       "2 entries of the 'vi' table are not strings (first: \"a\")",
       {{"a", "A"}, {"b", "Bê"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder and runtime, so neither files nor warnings already given carry
    // over. The folder is declared first and so outlives the runtime. The fixture's long time-out
    // does not apply to `fresh`; waiting for the workers in Initialize keeps it from mattering.
    ScratchFolder own;
    for (const auto& [file, text] : c.files) own.Write("locales/" + file, text);
    Runtime fresh(1);
    fresh.application.contentPath = own.Path();
    Localization& l = fresh.Extension<Localization>();
    TestLogSink log;
    ASSERT_TRUE(Initialize(fresh));
    EXPECT_EQ(Codes(l), c.codes);
    EXPECT_TRUE(log.Contains(c.log));
    // Bounds what bad input can put into a log line: the key of 100000 characters must be cut
    // short, not quoted whole.
    for (const LogLine& line : log.Lines()) EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 80);
    // "en" is selected at this point, so its strings must work however broken the other files are.
    EXPECT_EQ(l.GetString("a"), "A");
    if (!c.viStrings.empty()) {
      l.SetSelectedLocale("vi");
      // Drops the messages of initialisation, so the check after the look-ups sees just what they
      // caused.
      log.Clear();
      for (const auto& [key, text] : c.viStrings) EXPECT_EQ(l.GetString(key), text) << key;
      // True when vi.json is absent or holds an array, that is, when the whole table is lost. The
      // count comes first because at() throws for a file that is not listed. Tables that lost
      // single entries are left out, as a missing key there may warn by itself.
      if (c.files.count("vi.json") == 0 || c.files.at("vi.json")[0] == '[') {
        EXPECT_EQ(log.Count(LogLevel::Warning, "missing from"), 0)
            << "a lost table is told once, not per key";
      }
    }
  }
}

TEST(LocalizationBound, InitialisationEndsWhenTheFilesNeverArrive) {
  engine::test::Gate gate;
  ScratchFolder folder;
  folder.Write("locales/locales.json", kTwoLocales);
  Runtime rt(1);
  rt.application.contentPath = folder.Path();
  // Locals are destroyed in reverse order, so declaring this after `rt` opens the gate first. The
  // other way round, the runtime would wait for a worker that is still blocked in the decoder.
  struct Opener {
    engine::test::Gate& gate;
    ~Opener() { gate.Open(); }  // before the runtime waits for its workers
  } opener{gate};
  // Replaces the JSON decoder with one that blocks its worker, so loading stays pending for as
  // long as the test needs. It has to be registered before InitializeAsync asks for the first
  // file.
  rt.content().RegisterType<JsonAsset>(
      {.decode = [&gate](const std::string&, std::string) -> std::shared_ptr<Asset> {
         gate.Wait();
         return nullptr;
       },
       .extensions = {".json"}});
  Localization& loc = rt.Extension<Localization>();
  loc.initTimeoutSeconds = 1;
  TestLogSink log;
  // The Initialize helper would not do here: it makes frames wait for the workers, and those are
  // held at the gate.
  loc.InitializeAsync();
  // 50 frames are about 0.83 s, still inside the limit of 1 s; the 20 below bring it to about 1.17
  // s. Changing the frame length or the limit means choosing both counts again.
  for (int i = 0; i < 50; ++i) rt.Frame(kFrame);
  EXPECT_FALSE(loc.IsInitialized());
  for (int i = 0; i < 20; ++i) rt.Frame(kFrame);
  EXPECT_TRUE(loc.IsInitialized());
  EXPECT_EQ(log.Count(LogLevel::Error, "did not all load within 1 s"), 1);
  // After the time-out English is the one locale offered, and with no table behind it a look-up
  // gives back its key.
  EXPECT_EQ(Codes(loc), std::vector<std::string>{"en"});
  EXPECT_EQ(loc.GetString("hello"), "hello");
}

// ---- formatting --------------------------------------------------------------------------------------

TEST(FormatString, FillsNumberedPlaceholders) {
  // Numbers count from zero and may repeat or come in any order. A doubled brace stands for one
  // literal brace, so "{{0}}" gives "{0}" and the argument is not used. Whatever cannot be filled,
  // such as "{2}" with one argument, stays in the output as written.
  struct Case {
    const char* pattern;
    std::vector<std::string> args;
    const char* out;
  };
  for (const Case& c :
       {Case{"{0} stars", {"3"}, "3 stars"}, Case{"{1} before {0}", {"a", "b"}, "b before a"},
        Case{"{0}{0}", {"ab"}, "abab"}, Case{"{{0}} is literal", {"x"}, "{0} is literal"},
        Case{"missing {2}", {"a"}, "missing {2}"}, Case{"not a number {x}", {"a"}, "not a number {x}"},
        Case{"open { brace", {}, "open { brace"}, Case{"unclosed {0", {"a"}, "unclosed {0"},
        Case{"lone } brace", {}, "lone } brace"}, Case{"", {"a"}, ""}}) {
    EXPECT_EQ(FormatString(c.pattern, c.args), c.out) << c.pattern;
  }
}

// ---- fonts -------------------------------------------------------------------------------------------

TEST(Fonts, FindsNotoFirstThenFallsBackInOrder) {
  struct Case {
    const char* what;
    bool bold;
    std::vector<std::string> files;  // relative to the scratch folder, under folders "a" and "b"
    const char* found;               // relative; null for none
    const char* warning;             // null for none
  };
  // The order of preference these cases fix: the wanted Noto file directly in a folder, taking
  // folders in order; then one nested deeper; then regular in place of bold, with a warning; then
  // DejaVu, with a warning. "Other.ttf" is not accepted, even in an earlier folder.
  const Case cases[] = {
      {"directly in a folder",
       true,
       {"a/NotoSans-Bold.ttf", "a/NotoSans-Regular.ttf"},
       "a/NotoSans-Bold.ttf",
       nullptr},
      {"the first folder wins",
       false,
       {"a/NotoSans-Regular.ttf", "b/NotoSans-Regular.ttf"},
       "a/NotoSans-Regular.ttf",
       nullptr},
      {"a direct hit beats a nested one",
       false,
       {"a/x/NotoSans-Regular.ttf", "b/NotoSans-Regular.ttf"},
       "b/NotoSans-Regular.ttf",
       nullptr},
      {"nested deeper",
       false,
       {"b/truetype/noto/NotoSans-Regular.otf"},
       "b/truetype/noto/NotoSans-Regular.otf",
       nullptr},
      {"bold missing uses regular",
       true,
       {"b/NotoSans-Regular.ttf"},
       "b/NotoSans-Regular.ttf",
       "bold text uses"},
      {"no Noto at all",
       false,
       {"b/dejavu/DejaVuSans.ttf", "a/Other.ttf"},
       "b/dejavu/DejaVuSans.ttf",
       "install fonts-noto-core"},
      {"nothing", true, {"a/Other.ttf"}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    // The content is not font data, so the search has to go by file name and must not try to open
    // what it finds.
    for (const std::string& f : c.files) dir.Write(f, "font");
    // The first folder does not exist, so every case also checks that such an entry is passed
    // over.
    std::vector<std::string> search = {dir.Path() + "/missing", dir.Path() + "/a", dir.Path() + "/b"};
    TestLogSink log;
    auto found = FindFontFile(c.bold, search);
    if (c.found) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(std::filesystem::path(*found), std::filesystem::path(dir.Path()) / c.found);
      EXPECT_EQ(log.Count(LogLevel::Error, "Fonts"), 0);
    } else {
      EXPECT_FALSE(found.has_value());
      EXPECT_EQ(log.Count(LogLevel::Error, "install the fonts-noto-core package"), 1);
      // The error has to name the folders searched, so that the reader knows where a font was
      // expected.
      EXPECT_TRUE(log.Contains(dir.Path() + "/a"));
    }
    // With a warning expected, exactly one line must contain it; with none expected, no warning
    // may mention "Fonts".
    EXPECT_EQ(log.Count(LogLevel::Warning, c.warning ? c.warning : "Fonts"), c.warning ? 1 : 0);
  }
}

TEST(Fonts, FindsTheInstalledNotoSans) {
  // Uses the default search folders, so the outcome depends on the machine; without the package
  // the test is skipped, not failed.
  if (!std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"))
    GTEST_SKIP() << "fonts-noto-core is not installed";
  for (bool bold : {false, true}) {
    auto found = FindFontFile(bold);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(std::filesystem::exists(*found));
    EXPECT_THAT(*found, testing::EndsWith(bold ? "NotoSans-Bold.ttf" : "NotoSans-Regular.ttf"));
  }
}

TEST_F(LocalizationTest, ASuffixFollowsTheStringThroughEveryRefresh) {
  WriteTwoLocales();
  Label* label = Text("hello");
  auto* localized = label->gameObject()->GetComponent<LocalizedText>();
  // Set before the tables are in, so the suffix must be kept until the first refresh. It is joined
  // on as it stands, which is why it brings its own space.
  localized->SetSuffix(" Anna");
  ASSERT_TRUE(Initialize(rt));
  EXPECT_EQ(label->text, "Hello Anna");
  loc.SetSelectedLocale("vi");
  EXPECT_EQ(label->text, "Xin chào Anna");
  // An empty suffix takes the old one away and rewrites the label at once, with no locale change
  // needed.
  localized->SetSuffix("");
  EXPECT_EQ(label->text, "Xin chào");
}
