/*
 * Exercises PreferenceStore against real files: values are set, saved to prefs.json in a temporary
 * folder and read back through a second store, so what is checked has been through the disk and
 * not just memory. The fixture supplies the folder and a log sink, and the tests judge the store
 * by the values it returns, the files it leaves behind and the errors or warnings it logs. A store
 * has to Load before it can Save, since Load is what gives it a folder. The later tests damage the
 * file, its backup or the folder and check that the last good values and the damaged files both
 * survive.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "PrefsTestSupport.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace engine {
namespace {

using prefstest::NamesStartingWith;
using prefstest::ReadOnlyFoldersStopWrites;
using prefstest::ReadText;
using prefstest::TempDir;
using prefstest::WriteText;

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder and an
// empty log. Stores made inside a test body are destroyed before these members, and `log` goes
// before `dir` because members are destroyed in reverse order.
class PrefsTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return dir / "prefs.json"; }
  std::filesystem::path Backup() const { return dir / "prefs.json.bak"; }

  // A new store reading the folder, as the next run of the game would.
  std::unique_ptr<PreferenceStore> Fresh(PrefsLoadResult expected = PrefsLoadResult::Loaded) {
    auto store = std::make_unique<PreferenceStore>();
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one. A wrong result is therefore reported, but the test carries on
    // with the store.
    EXPECT_EQ(store->Load(dir.Path()), expected);
    return store;
  }

  // prefs.json holds `current` and prefs.json.bak holds `previous` under "key".
  void SaveTwice(const std::string& previous, const std::string& current) {
    // The first Save writes `previous`; the second turns that file into the backup while writing
    // `current`. An ASSERT that fails here leaves only this helper, and the calling test still
    // continues.
    PreferenceStore store;
    store.Load(dir.Path());
    store.SetString("key", previous);
    ASSERT_TRUE(store.Save());
    store.SetString("key", current);
    ASSERT_TRUE(store.Save());
  }

  // Tests pass a fragment of the expected message and mostly require a count of exactly 1, so a
  // message logged twice fails just like one that is missing.
  int Errors(std::string_view needle = "") const { return log.Count(LogLevel::Error, needle); }
  int Warnings(std::string_view needle = "") const { return log.Count(LogLevel::Warning, needle); }

  TempDir dir;
  TestLogSink log;
};

TEST_F(PrefsTest, EveryTypeSurvivesAFreshStore) {
  // The string with the embedded nul needs its length given: 3 + 1 + 6 = 10 bytes. Built from the
  // bare literal it would stop at the nul and the case would test only "nul".
  const std::vector<std::string> strings = {"",
                                            "plain",
                                            "Tiếng Việt",
                                            "\xF0\x9F\x91\x97 runway",
                                            std::string("nul\0inside", 10),
                                            "\"quotes\" and \\ and \n",
                                            std::string(50 * 1024, 'x')};
  const std::vector<std::int32_t> ints = {
      0, 1, -1, 42, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
  // These sit at the edges of float: both zeros, 2^24 (above which not every whole number fits),
  // the largest and smallest normal values and the smallest denormal.
  const std::vector<float> floats = {
      0.0f,        -0.0f, 1.0f,    0.1f,     0.75f,   -123.456f,
      16777216.0f, 1e20f, FLT_MAX, -FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min()};
  {
    PreferenceStore store;
    EXPECT_EQ(store.Load(dir.Path()), PrefsLoadResult::NoFile);
    for (size_t i = 0; i < strings.size(); ++i) store.SetString("s" + std::to_string(i), strings[i]);
    for (size_t i = 0; i < ints.size(); ++i) store.SetInt("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) store.SetFloat("f" + std::to_string(i), floats[i]);
    ASSERT_TRUE(store.Save());
  }
  auto store = Fresh();
  // The defaults "?", 7 and 7.0f appear in none of the lists, so a key that was lost cannot pass
  // for one that was loaded.
  for (size_t i = 0; i < strings.size(); ++i)
    EXPECT_EQ(store->GetString("s" + std::to_string(i), "?"), strings[i]);
  for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(store->GetInt("i" + std::to_string(i), 7), ints[i]);
  for (size_t i = 0; i < floats.size(); ++i) {
    float got = store->GetFloat("f" + std::to_string(i), 7.0f);
    // Compared as bits because -0.0f == 0.0f is true, so a lost sign would slip through an
    // ordinary comparison.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(floats[i]))
        << "saved " << floats[i] << ", loaded " << got;
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PrefsTest, RandomFloatsComeBackBitForBit) {
  // The standard fixes the output of mt19937 for a given seed, so each run tests the same floats.
  // Using the raw 32 bits spreads the samples over all exponents, denormals included; infinities
  // and NaNs are dropped because SetFloat refuses them.
  std::mt19937 rng(20240611);
  std::vector<float> floats;
  while (floats.size() < 20000) {
    float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(f)) floats.push_back(f);
  }
  {
    PreferenceStore store;
    store.Load(dir.Path());
    for (size_t i = 0; i < floats.size(); ++i) store.SetFloat(std::to_string(i), floats[i]);
    ASSERT_TRUE(store.Save());
  }
  auto store = Fresh();
  int wrong = 0;
  for (size_t i = 0; i < floats.size(); ++i) {
    float got = store->GetFloat(std::to_string(i), NAN);
    if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(floats[i])) {
      // Only the first four mismatches are printed, so a general rounding error does not produce
      // 20000 messages; `wrong` still counts them all.
      if (++wrong < 5) ADD_FAILURE() << "saved " << floats[i] << ", loaded " << got;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(PrefsTest, FileIsOneReadableObjectWhoseNumbersKeepTheirType) {
  PreferenceStore store;
  store.Load(dir.Path());
  store.SetInt("LocalKey", 4);
  store.SetFloat("one", 1.0f);
  store.SetFloat("tenth", 0.1f);
  store.SetString("PLAYER_DATA", R"({"gold":120})");
  ASSERT_TRUE(store.Save());

  const std::string text = ReadText(File());
  EXPECT_NE(text.find("\"LocalKey\": 4,"), std::string::npos) << text;
  // The ".0" must be in the text: a bare 1 would parse as an integer, and GetFloat would then give
  // its default after a reload.
  EXPECT_NE(text.find("\"one\": 1.0"), std::string::npos) << text;
  // The newline straight after 0.1 shows that the short form was written, and not
  // 0.10000000149011612, which is what 0.1f becomes when widened to double.
  EXPECT_NE(text.find("\"tenth\": 0.1\n"), std::string::npos) << text;
  nlohmann::json json = nlohmann::json::parse(text);
  ASSERT_TRUE(json.is_object());
  EXPECT_EQ(json.size(), 4u);
  EXPECT_TRUE(json["LocalKey"].is_number_integer());
  EXPECT_TRUE(json["one"].is_number_float());
  EXPECT_EQ(json["PLAYER_DATA"], R"({"gold":120})");
}

TEST_F(PrefsTest, MissingKeysAndOtherTypesGiveTheDefault) {
  PreferenceStore store;
  store.Load(dir.Path());
  store.SetString("s", "3");
  store.SetInt("i", 3);
  store.SetFloat("f", 3.0f);  // integral, so its file form must still say float
  ASSERT_TRUE(store.Save());

  // Run once on the store that was filled and once on a reloaded one, so both must apply the same
  // rule: a getter of another type gives the default and never converts. The string "3" is not
  // read as the int 3, nor the int 3 as 3.0f.
  auto expectTypesKept = [](const PreferenceStore& prefs) {
    EXPECT_EQ(prefs.GetString("s", "dflt"), "3");
    EXPECT_EQ(prefs.GetInt("i", -9), 3);
    EXPECT_EQ(prefs.GetFloat("f", -9.5f), 3.0f);
    for (const char* key : {"s", "i", "f", "missing"}) {
      SCOPED_TRACE(key);
      // A string_view makes the != below compare text; on the const char* itself it would compare
      // addresses.
      std::string_view k = key;
      if (k != "s") {
        EXPECT_EQ(prefs.GetString(key, "dflt"), "dflt");
      }
      if (k != "i") {
        EXPECT_EQ(prefs.GetInt(key, -9), -9);
      }
      if (k != "f") {
        EXPECT_EQ(prefs.GetFloat(key, -9.5f), -9.5f);
      }
    }
  };
  {
    SCOPED_TRACE("in memory");
    expectTypesKept(store);
  }
  {
    SCOPED_TRACE("reloaded");
    expectTypesKept(*Fresh());
  }
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);

  // Setting another type replaces the value; the old type's getter then falls back.
  store.SetInt("s", 11);
  EXPECT_EQ(store.GetInt("s"), 11);
  EXPECT_EQ(store.GetString("s", "dflt"), "dflt");
}

TEST_F(PrefsTest, DeletionsPersist) {
  {
    PreferenceStore store;
    store.Load(dir.Path());
    store.SetString("a", "1");
    store.SetInt("b", 2);
    store.SetFloat("c", 3.0f);
    ASSERT_TRUE(store.Save());
    store.DeleteKey("a");
    store.DeleteKey("never-there");
    // DeleteKey changes only memory, so this second Save is what removes "a" from the file.
    // Deleting the key that was never set must not disturb it.
    ASSERT_TRUE(store.Save());
  }
  {
    auto store = Fresh();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_TRUE(store->HasKey("b"));
    EXPECT_TRUE(store->HasKey("c"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("b"));
    ASSERT_TRUE(store->Save());
  }
  // Deleting everything leaves a file holding {}, not a missing or empty one. That is why the next
  // line's Fresh() can expect Loaded: an object without members is a valid file.
  EXPECT_EQ(nlohmann::json::parse(ReadText(File())), nlohmann::json::object());
  EXPECT_FALSE(Fresh()->HasKey("b"));
}

TEST_F(PrefsTest, NonFiniteFloatsAreRefused) {
  PreferenceStore store;
  store.Load(dir.Path());
  store.SetFloat("volume", 0.5f);
  // JSON has no way to write NaN or infinity. A refused value leaves the key as it was, so
  // "volume" stays at 0.5 and "other" is never created, with one warning for each.
  store.SetFloat("volume", NAN);
  store.SetFloat("other", INFINITY);
  EXPECT_EQ(store.GetFloat("volume"), 0.5f);
  EXPECT_FALSE(store.HasKey("other"));
  EXPECT_EQ(Warnings("\"volume\""), 1);
  EXPECT_EQ(Warnings("\"other\""), 1);
}

TEST_F(PrefsTest, InvalidUtf8IsSavedAsReplacementCharacters) {
  PreferenceStore store;
  store.Load(dir.Path());
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, \xffcd
  // would be read as a single escape.
  store.SetString("name",
                  "ab\xff"
                  "cd");
  store.SetString("good", "ok");
  ASSERT_TRUE(store.Save());
  auto loaded = Fresh();
  // EF BF BD is U+FFFD, the replacement character, in UTF-8. The one invalid byte becomes these
  // three, while the text around it and the other key are saved unchanged.
  EXPECT_EQ(loaded->GetString("name"),
            "ab\xEF\xBF\xBD"
            "cd");
  EXPECT_EQ(loaded->GetString("good"), "ok");
}

TEST_F(PrefsTest, SavingBeforeLoadingIsAMistake) {
  PreferenceStore store;
  store.SetInt("k", 1);
  EXPECT_EQ(store.GetInt("k"), 1);
  EXPECT_TRUE(store.FilePath().empty());
  // Getting and setting work in memory before Load, but there is no path to write to yet. This is
  // reported as an exception, unlike a disk failure, for which Save returns false.
  EXPECT_THROW(store.Save(), std::logic_error);
}

TEST_F(PrefsTest, EachSaveKeepsThePreviousFileAsBackup) {
  SaveTwice("first", "second");
  EXPECT_EQ(Fresh()->GetString("key"), "second");
  std::filesystem::remove(File());
  auto store = Fresh(PrefsLoadResult::FromBackup);
  EXPECT_EQ(store->GetString("key"), "first");
  EXPECT_EQ(Warnings(Backup().string()), 1);
}

// For a caller whose key went missing from prefs.json: the backup's values as they were at Load, and
// a way to keep that backup from being replaced by the file that lost them.
TEST_F(PrefsTest, TheBackupCanBeReadAndHeldUntilTheNextLoad) {
  SaveTwice("previous", "current");
  PreferenceStore store;
  ASSERT_EQ(store.Load(dir.Path()), PrefsLoadResult::Loaded);
  EXPECT_EQ(store.GetBackupString("key"), "previous");
  EXPECT_EQ(store.GetBackupString("missing", "none"), "none");
  const std::string bak = ReadText(Backup());

  // Without the hold, saving "a" would make "current" the backup and saving "b" would make it "a",
  // so "previous" would be gone after the first save. Two saves show that the hold outlasts one.
  store.HoldBackup();
  for (const char* value : {"a", "b"}) {
    store.SetString("key", value);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(ReadText(Backup()), bak);
  EXPECT_EQ(store.GetBackupString("key"), "previous");

  ASSERT_EQ(store.Load(dir.Path()), PrefsLoadResult::Loaded);
  EXPECT_EQ(store.GetBackupString("key"), "previous");
  // The second Load ended the hold. The file held "b" at that point, so this save makes "b" the
  // backup and "c" the current value.
  store.SetString("key", "c");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(nlohmann::json::parse(ReadText(Backup()))["key"], "b");
}

struct BadFileCase {
  const char* name;
  std::string bytes;
};

// GoogleTest finds this through argument-dependent lookup when it prints the parameter; otherwise
// it would dump the raw bytes of the struct.
void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }

class PrefsBadFileTest : public PrefsTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(PrefsBadFileTest, IsKeptAsideAndTheBackupLoads) {
  SaveTwice("good-old", "good-new");
  WriteText(File(), GetParam().bytes);

  auto store = Fresh(PrefsLoadResult::FromBackup);
  EXPECT_EQ(store->GetString("key"), "good-old");
  EXPECT_EQ(Errors(File().string() + " cannot be loaded"), 1);
  std::vector<std::string> aside = NamesStartingWith(dir.Path(), "prefs.json.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadText(dir / aside[0]), GetParam().bytes);
  EXPECT_EQ(Errors(aside[0]), 1) << "the log says where the bad file went";

  // The next save writes the recovered values back and leaves the good backup alone.
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(nlohmann::json::parse(ReadText(Backup()))["key"], "good-old");
  // Cleared so that the errors from the recovery do not count below: once the values are saved
  // again, the next Load must be silent, even though the bad copy still lies in the folder.
  log.Clear();
  EXPECT_EQ(Fresh()->GetString("key"), "good-old");
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(ReadText(dir / aside[0]), GetParam().bytes);
}

// The cases fail in different ways. Some are not JSON at all or are cut short; Array, String and
// Null parse but are not an object; TwoDocuments starts with a complete object, so text after it
// has to be noticed; NestedTooDeep is well formed and is refused for its 20000 levels. Garbage
// holds a nul, so its length of 10 is given.
INSTANTIATE_TEST_SUITE_P(Files, PrefsBadFileTest,
                         ::testing::Values(BadFileCase{"Garbage", std::string("\x00\x13gar\xff"
                                                                              "bage",
                                                                              10)},
                                           BadFileCase{"Truncated", "{\n  \"key\": \"good-n"},
                                           BadFileCase{"Empty", ""}, BadFileCase{"Whitespace", "  \n"},
                                           BadFileCase{"Array", "[\"key\", \"good-new\"]"},
                                           BadFileCase{"String", "\"good-new\""}, BadFileCase{"Null", "null"},
                                           BadFileCase{"TwoDocuments", "{\"key\": \"a\"}{\"key\": \"b\"}"},
                                           BadFileCase{"NestedTooDeep", "{\"key\": \"good-new\", \"deep\": " +
                                                                            std::string(20000, '[') +
                                                                            std::string(20000, ']') + "}"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, MembersOfOtherTypesAreSkippedAndTheRestLoads) {
  // The numbers lie on either side of the limits: -2147483648 is the smallest int32 and loads,
  // while -2147483649 is one too low; 5000000000 is above the int32 maximum of 2147483647, and
  // 1e39 is above FLT_MAX, about 3.4e38. Such members cost a warning each, and the file itself
  // still counts as good.
  WriteText(File(), R"({"arr": [1], "obj": {"x": 1}, "nul": null, "flag": true, "big": 5000000000,
                        "neg": -2147483649, "huge": 1e39, "name": "ok", "n": -2147483648, "f": 2.5})");
  auto store = Fresh();
  EXPECT_EQ(store->GetString("name"), "ok");
  EXPECT_EQ(store->GetInt("n"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store->GetFloat("f"), 2.5f);
  for (const char* key : {"arr", "obj", "nul", "flag", "big", "neg", "huge"}) {
    EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_EQ(Warnings(File().string() + ": skipped \"" + key + "\""), 1) << key;
  }
  EXPECT_EQ(Errors(), 0);
  EXPECT_TRUE(NamesStartingWith(dir.Path(), "prefs.json.corrupt").empty());
}

TEST_F(PrefsTest, BadFileAndBadBackupStartEmptyButKeepBoth) {
  SaveTwice("old", "new");
  WriteText(File(), "{broken");
  WriteText(Backup(), "[]");

  auto store = Fresh(PrefsLoadResult::StartedEmpty);
  EXPECT_FALSE(store->HasKey("key"));
  EXPECT_EQ(Errors(File().string() + " cannot be loaded"), 1);
  EXPECT_EQ(Errors(Backup().string() + " cannot be loaded"), 1);
  EXPECT_EQ(Errors("No usable preferences in " + dir.Path().string()), 1);
  // The two prefixes cannot match each other's files, because a copy of the backup has ".bak"
  // where this one has ".corrupt-".
  std::vector<std::string> main = NamesStartingWith(dir.Path(), "prefs.json.corrupt-");
  std::vector<std::string> bak = NamesStartingWith(dir.Path(), "prefs.json.bak.corrupt-");
  ASSERT_EQ(main.size(), 1u);
  ASSERT_EQ(bak.size(), 1u);
  EXPECT_EQ(ReadText(dir / main[0]), "{broken");
  EXPECT_EQ(ReadText(dir / bak[0]), "[]");
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(ReadText(dir / main[0]), "{broken");
}

TEST_F(PrefsTest, RepeatedCorruptionNeverOverwritesAnEarlierCopy) {
  SaveTwice("old", "new");
  std::vector<std::string> bad = {"{first", "{second", "{third"};
  for (const std::string& bytes : bad) {
    WriteText(File(), bytes);
    Fresh(PrefsLoadResult::FromBackup);
  }
  std::vector<std::string> aside = NamesStartingWith(dir.Path(), "prefs.json.corrupt-");
  ASSERT_EQ(aside.size(), bad.size());
  std::vector<std::string> kept;
  for (const std::string& name : aside) kept.push_back(ReadText(dir / name));
  // The names need not sort in the order the copies were made, so the contents are sorted instead;
  // `bad` is already in alphabetical order.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, bad);
}

// A folder left under a temporary name would otherwise fail every later save.
TEST_F(PrefsTest, LeftoverTemporaryFoldersAreMovedAsideAndTheSaveGoesOn) {
  SaveTwice("old", "new");
  // The inner "x" keeps the folders from being empty, so a plain rmdir cannot clear the name. It
  // also shows afterwards that the folder was moved with its contents.
  for (const char* leftover : {"prefs.json.tmp", "prefs.json.bak.tmp"})
    std::filesystem::create_directories(dir / leftover / "x");
  PreferenceStore store;
  store.Load(dir.Path());
  store.SetString("key", "newest");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(Fresh()->GetString("key"), "newest");
  EXPECT_EQ(nlohmann::json::parse(ReadText(Backup()))["key"], "new");
  for (const char* leftover : {"prefs.json.tmp", "prefs.json.bak.tmp"}) {
    std::vector<std::string> aside = NamesStartingWith(dir.Path(), std::string(leftover) + ".stale-");
    ASSERT_EQ(aside.size(), 1u) << leftover;
    EXPECT_TRUE(std::filesystem::is_directory(dir / aside[0] / "x"));
    EXPECT_EQ(Warnings("moved it to " + (dir / aside[0]).string()), 1) << leftover;
  }
  EXPECT_EQ(Errors(), 0);
}

// Opening a FIFO for reading waits for a writer; the store must neither wait nor lose the backup.
TEST_F(PrefsTest, AFifoInPlaceOfTheFileIsRefusedAtOnceAndTheBackupLoads) {
  SaveTwice("good-old", "good-new");
  std::filesystem::remove(File());
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);

  // Load runs on another thread so that a Load that blocks can be reported. The 30 seconds are
  // only an upper limit; the wait ends as soon as Load returns.
  auto loading = std::async(std::launch::async, [&] {
    PreferenceStore store;
    PrefsLoadResult result = store.Load(dir.Path());
    return std::make_pair(result, store.GetString("key"));
  });
  if (loading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "Load blocked on the FIFO";
    // Without a writer the get() below would wait forever on a blocked Load. O_NONBLOCK makes this
    // open fail at once, instead of waiting in turn, if no reader is there.
    int fd = ::open(File().c_str(), O_WRONLY | O_NONBLOCK);  // lets the reader go
    if (fd >= 0) ::close(fd);
  }
  auto [result, value] = loading.get();
  EXPECT_EQ(result, PrefsLoadResult::FromBackup);
  EXPECT_EQ(value, "good-old");
  EXPECT_EQ(Errors("not a regular file but a FIFO"), 1);
  std::vector<std::string> aside = NamesStartingWith(dir.Path(), "prefs.json.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  struct stat st {};
  ASSERT_EQ(::lstat((dir / aside[0]).c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO itself is what was moved aside";
}

struct SaveFailureCase {
  const char* name;
  // Breaks saving into `folder`; the returned function mends it.
  std::function<void()> (*breakIt)(const std::filesystem::path& folder);
  // Text that one logged error must contain. It is the system's own wording for the error code, so
  // the log has to pass on the real cause and not just say that saving failed.
  const char* reason;
  bool needsPermissionChecks;
};

void PrintTo(const SaveFailureCase& c, std::ostream* out) { *out << c.name; }

class PrefsSaveFailureTest : public PrefsTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(PrefsSaveFailureTest, ReturnsFalseAndKeepsTheOldFile) {
  if (GetParam().needsPermissionChecks && !ReadOnlyFoldersStopWrites(dir.Path())) {
    GTEST_SKIP() << "this process may write into read-only folders (root); other cases cover it";
  }
  PreferenceStore store;
  store.Load(dir.Path());
  store.SetString("key", "old");
  ASSERT_TRUE(store.Save());
  const std::string before = ReadText(File());
  // At 51200 bytes the value is well over the 16384-byte limit that the DiskFull case sets, so
  // that write is certain to fail.
  const std::string newValue(50 * 1024, 'n');
  store.SetString("key", newValue);

  std::function<void()> mend = GetParam().breakIt(dir.Path());
  bool saved = store.Save();
  // Looked at while saving is still broken, then mended before any check, so that the checks,
  // their reports and the later saves do not run under the size limit or in a read-only folder.
  bool tmpLeft = std::filesystem::is_regular_file(dir / "prefs.json.tmp");
  mend();

  EXPECT_FALSE(saved);
  EXPECT_FALSE(tmpLeft);
  EXPECT_EQ(Errors(File().string()), 1);
  EXPECT_EQ(Errors(GetParam().reason), 1);
  EXPECT_EQ(ReadText(File()), before);
  EXPECT_EQ(Fresh()->GetString("key"), "old");

  // Nothing was lost: the value waits in memory for the next save.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(Fresh()->GetString("key"), newValue);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, PrefsSaveFailureTest,
    ::testing::Values(SaveFailureCase{"BackupNameTaken",
                                      [](const std::filesystem::path& folder) -> std::function<void()> {
                                        // A file cannot be renamed over a directory, so the old
                                        // prefs.json has nowhere to go as a backup and must stay
                                        // in place.
                                        std::filesystem::create_directories(folder / "prefs.json.bak" / "x");
                                        return [folder] {
                                          std::filesystem::remove_all(folder / "prefs.json.bak");
                                        };
                                      },
                                      "Is a directory", false},
                      // A file size limit fails the write the way a full disk does, and stops root as well.
                      SaveFailureCase{"DiskFull",
                                      [](const std::filesystem::path&) -> std::function<void()> {
                                        rlimit old{};
                                        ::getrlimit(RLIMIT_FSIZE, &old);
                                        rlimit small = old;
                                        // Only the soft limit is lowered. The hard limit stays, so
                                        // the old value can be restored without special rights.
                                        small.rlim_cur = 16 * 1024;
                                        // Exceeding the limit raises SIGXFSZ, which by default
                                        // ends the process. Once it is ignored, the write fails
                                        // with EFBIG instead and Save can report it.
                                        auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
                                        ::setrlimit(RLIMIT_FSIZE, &small);
                                        // Captured by value because `old` and `oldHandler` no
                                        // longer exist when the returned function runs.
                                        return [old, oldHandler] {
                                          ::setrlimit(RLIMIT_FSIZE, &old);
                                          ::signal(SIGXFSZ, oldHandler);
                                        };
                                      },
                                      "File too large", false},
                      SaveFailureCase{"ReadOnlyFolder",
                                      [](const std::filesystem::path& folder) -> std::function<void()> {
                                        ::chmod(folder.c_str(), 0500);
                                        return [folder] { ::chmod(folder.c_str(), 0700); };
                                      },
                                      "Permission denied", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, SavingOnAWorkerWhileTheMainThreadSets) {
  PreferenceStore store;
  store.Load(dir.Path());
  std::atomic<bool> done = false;
  std::atomic<int> failures = 0;
  std::thread saver([&] {
    while (!done) {
      if (!store.Save()) ++failures;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    store.SetInt("counter", i);
    store.SetString("text", std::to_string(i));
    // The key comes and goes while the worker saves. The last deletion is at i = 1900, and 1999 is
    // not a multiple of 100, so "text" exists at the end.
    if (i % 100 == 0) store.DeleteKey("text");
    (void)store.GetInt("counter");
  }
  done = true;
  saver.join();
  // The worker's last Save may have begun before the final values were set, so only this one, made
  // after the join, is sure to contain 1999.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(failures, 0);
  auto loaded = Fresh();
  EXPECT_EQ(loaded->GetInt("counter"), 1999);
  EXPECT_EQ(loaded->GetString("text"), "1999");
}

}  // namespace
}  // namespace engine
