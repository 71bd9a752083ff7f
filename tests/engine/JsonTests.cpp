/*
 * Exercises the JSON and file helpers: parsing with a depth limit, short excerpts for messages,
 * reading, atomic replacement with an optional backup, and setting files aside. The parsing and
 * excerpt tests work on values in memory, many of them huge or deeply nested. The file tests each
 * use their own TempDir and often compare the whole folder listing as well as the contents, so a
 * stray temporary file or a lost copy makes them fail. Failure cases check the message too, which
 * has to name the path involved or the reason.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <nlohmann/json.hpp>

#include "PrefsTestSupport.h"
#include "engine/Json.h"

namespace engine {
namespace {

using prefstest::NamesStartingWith;
using prefstest::ReadText;
using prefstest::TempDir;
using prefstest::WriteText;

// `depth` arrays, one inside the other, around `inner`.
std::string Nested(int depth, const std::string& inner = "") {
  // Nested(2, "1") gives "[[1]]", and with no inner text the innermost array is empty.
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// `depth` objects, each the member "a" of the one around it.
std::string NestedObjects(int depth) {
  // Two levels give {"a":{"a":1}}; the innermost value is the number 1, so the text is valid JSON
  // at any depth.
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"a\":";
  return text + "1" + std::string(depth, '}');
}

// A list of `count` small lists: long, but two levels deep.
std::string ManySiblings(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += i == 0 ? "[1]" : ",[1]";
  return text + "]";
}

struct ParseCase {
  const char* name;
  std::string text;
  const char* errorPart;  // null: the text parses
};

// Printing only the name keeps texts of a megabyte out of the test output.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class JsonParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JsonParseTest, ParsesOrExplains) {
  std::string error;
  std::optional<nlohmann::json> json = ParseJson(GetParam().text, &error);
  const char* errorPart = GetParam().errorPart;
  // One check covers both directions: a null errorPart demands a value, any other demands an empty
  // result.
  EXPECT_EQ(json.has_value(), errorPart == nullptr) << error;
  // The guard is needed because searching a string for a null pointer is undefined.
  if (errorPart) {
    EXPECT_NE(error.find(errorPart), std::string::npos) << error;
  }
  // Applies to every case, including the inputs of about a million characters, so a message that
  // quoted its whole input would fail here.
  EXPECT_LT(error.size(), 300u) << "the reason shows only an excerpt of the text";
}

// The limit is 64 levels: Nested(64, "1") parses, while in Nested(65) the bracket that goes too
// deep is the 65th, at offset 64 counted from zero. The 20000 unclosed brackets must be reported
// as too deep, not as unfinished text. Brackets inside a string do not count towards the depth,
// even after an escaped quote, and neither do siblings, so ten thousand small lists in a row still
// parse.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonParseTest,
    ::testing::Values(ParseCase{"Object", R"({"a": [1, 2.5, "x"]})", nullptr},
                      ParseCase{"Scalar", "42", nullptr}, ParseCase{"Empty", "", "parse error"},
                      ParseCase{"Truncated", R"({"a": [1, 2)", "parse error"},
                      ParseCase{"TrailingGarbage", "{} x", "parse error"},
                      ParseCase{"BadUtf8", "\"\xff\xfe\"", "parse error"},
                      ParseCase{"LongUnclosedString", "\"" + std::string(1 << 20, 'a'),
                                "missing closing quote"},
                      ParseCase{"LongNumber", "[" + std::string(1 << 20, '1') + "]", "number overflow"},
                      ParseCase{"NestedToTheLimit", Nested(kMaxJsonDepth, "1"), nullptr},
                      ParseCase{"NestedPastTheLimit", Nested(kMaxJsonDepth + 1),
                                "nested deeper than 64 levels (at byte 64)"},
                      ParseCase{"NestedObjects", NestedObjects(20000), "nested deeper than 64"},
                      ParseCase{"NestedTwentyThousandDeep", Nested(20000), "nested deeper than 64"},
                      ParseCase{"NestedUnclosed", std::string(20000, '['), "nested deeper than 64"},
                      ParseCase{"BracketsInsideStrings", "[\"" + std::string(100, '[') + "\\\"{\"]", nullptr},
                      ParseCase{"ManySiblingsAreShallow", ManySiblings(10000), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExcerptCase {
  const char* name;
  nlohmann::json value;
  std::string shown;
};

void PrintTo(const ExcerptCase& c, std::ostream* out) { *out << c.name; }

// Each round wraps the value in a one-element array, so DeepValue(2) is [[1]]. The explicit array
// call leaves no doubt that the braces mean an array, and the move avoids copying the growing
// value in every round.
nlohmann::json DeepValue(int depth) {
  nlohmann::json value = 1;
  for (int i = 0; i < depth; ++i) value = nlohmann::json::array({std::move(value)});
  return value;
}

class JsonExcerptTest : public ::testing::TestWithParam<ExcerptCase> {};

// The limit of 12 counts bytes of the serialised text, quotes and brackets included but not the
// trailing dots.
TEST_P(JsonExcerptTest, ShowsAShortStartOfTheValue) {
  EXPECT_EQ(JsonExcerpt(GetParam().value, 12), GetParam().shown);
}

// A text of exactly 12 bytes, such as ["abcdefgh"], is shown whole and without dots. The accented
// letter takes two bytes in UTF-8: the opening quote and five letters make 11, and a sixth would
// make 13, so the cut falls at 11 instead of splitting a character.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonExcerptTest,
    ::testing::Values(
        ExcerptCase{"Short", nlohmann::json::parse(R"({"a":[1,2]})"), R"({"a":[1,2]})"},
        ExcerptCase{"ExactlyTheLimit", nlohmann::json::parse(R"(["abcdefgh"])"), R"(["abcdefgh"])"},
        ExcerptCase{"LongArray", nlohmann::json(std::vector<int>(100000, 7)), "[7,7,7,7,7,7..."},
        ExcerptCase{"LongString", std::string(1 << 20, 'x'), "\"xxxxxxxxxxx..."},
        ExcerptCase{"LongKey", nlohmann::json{{std::string(1000, 'k'), 1}}, "{\"kkkkkkkkkk..."},
        // Built in code, past what ParseJson accepts.
        ExcerptCase{"Deep", DeepValue(1000), "[[[[[[[[[[[[..."},
        ExcerptCase{"ControlCharacters", "a\nb\tc", R"("a\nb\tc")"},
        ExcerptCase{"CutBeforeAWholeCharacter", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
                    "\"\u00e9\u00e9\u00e9\u00e9\u00e9..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonTextExcerpt, QuotesAndCutsOutsideText) {
  EXPECT_EQ(TextExcerpt("key"), "\"key\"");
  EXPECT_EQ(TextExcerpt("line\nbreak\x01"), R"("line\nbreak\u0001")");
  // Unlike in JsonExcerpt, the limit covers only the text: five letters are kept, then the dots
  // and the closing quote are added.
  EXPECT_EQ(TextExcerpt(std::string(1 << 20, 'z'), 5), "\"zzzzz...\"");
  // Each invalid byte gets its own replacement character, so two bad bytes show as two.
  EXPECT_EQ(TextExcerpt("\xff\xfe ok"), "\"\xef\xbf\xbd\xef\xbf\xbd ok\"") << "bad bytes become U+FFFD";
  // Three bytes have room for one two-byte letter; the second would end at byte four and is
  // dropped whole.
  EXPECT_EQ(TextExcerpt("\u00e9\u00e9\u00e9", 3), "\"\u00e9...\"");
}

TEST(JsonReadFile, ErrorsNameTheFile) {
  TempDir dir;
  WriteText(dir / "empty.json", "");
  WriteText(dir / "bad.json", "{\"a\":");
  WriteText(dir / "good.json", "{\"a\": 1}");

  // Covers three different failures: a file that does not exist, one with no text and one cut off
  // in the middle. The message has to contain the full path in each.
  for (const char* name : {"missing.json", "empty.json", "bad.json"}) {
    std::string error;
    EXPECT_FALSE(ReadJsonFile(dir / name, &error)) << name;
    EXPECT_NE(error.find((dir / name).string()), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(ReadFile(dir / "missing.json", &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  std::optional<nlohmann::json> good = ReadJsonFile(dir / "good.json");
  ASSERT_TRUE(good);
  EXPECT_EQ((*good)["a"], 1);
}

TEST(JsonReadFile, ReadsBinaryBytesExactly) {
  TempDir dir;
  // The explicit length is needed because the literal contains a zero byte, and without it the
  // string would end after the first letter. The carriage return and the 0xff byte would reveal
  // newline translation or text decoding.
  std::string bytes("a\0b\r\n\xff", 6);
  // Makes the file large enough that a reader returning after one small buffer would come up
  // short.
  bytes += std::string(200000, 'z');
  WriteText(dir / "blob", bytes);
  EXPECT_EQ(ReadFile(dir / "blob"), bytes);
}

TEST(JsonWriteFileAtomically, ReplacesAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto file = dir / "settings.json";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, "first", &error)) << error;
  ASSERT_TRUE(WriteFileAtomically(file, "second", &error)) << error;
  EXPECT_EQ(ReadText(file), "second");
  // The listing must hold the target alone, which proves that neither write left its temporary
  // file.
  EXPECT_EQ(NamesStartingWith(dir.Path(), ""), std::vector<std::string>{"settings.json"});
}

TEST(JsonWriteFileAtomically, KeepsThePreviousContentAsBackup) {
  TempDir dir;
  const auto file = dir / "prefs.json";
  ASSERT_TRUE(WriteFileAtomically(file, "one", nullptr, {.keepBackup = true}));
  EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.bak"));  // nothing to keep yet

  ASSERT_TRUE(WriteFileAtomically(file, "two", nullptr, {.keepBackup = true}));
  ASSERT_TRUE(WriteFileAtomically(file, "three", nullptr, {.keepBackup = true}));
  EXPECT_EQ(ReadText(file), "three");
  // The backup holds what the latest write replaced, not the first content: "one" was saved by the
  // second write and then gave way to "two" in the third.
  EXPECT_EQ(ReadText(dir / "prefs.json.bak"), "two");
  EXPECT_EQ(NamesStartingWith(dir.Path(), ""), (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));

  // Without the option the backup is left as it was.
  ASSERT_TRUE(WriteFileAtomically(file, "four"));
  EXPECT_EQ(ReadText(dir / "prefs.json.bak"), "two");
}

TEST(JsonWriteFileAtomically, StaleTemporaryLinkIsReplacedNotWrittenThrough) {
  TempDir dir;
  const auto file = dir / "settings.json";
  WriteText(dir / "elsewhere", "keep me");
  // Both temporary names are planted as links to a file outside the write. Opening one of them for
  // writing would follow the link and overwrite that file.
  std::filesystem::create_symlink(dir / "elsewhere", dir / "settings.json.tmp");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "settings.json.bak.tmp");
  WriteText(file, "old");

  // The backup option is on so that the write has to deal with both planted names.
  ASSERT_TRUE(WriteFileAtomically(file, "new", nullptr, {.keepBackup = true}));
  EXPECT_EQ(ReadText(file), "new");
  EXPECT_EQ(ReadText(dir / "settings.json.bak"), "old");
  EXPECT_EQ(ReadText(dir / "elsewhere"), "keep me");
}

TEST(JsonWriteFileAtomically, FailureLeavesTheFileIntact) {
  TempDir dir;
  const auto file = dir / "settings.json";
  WriteText(file, "old");
  // A folder where the backup must go stops the write even for root.
  std::filesystem::create_directories(dir / "settings.json.bak" / "x");

  std::string error;
  // The backup cannot be put in place, so the write has to give up before it replaces the target.
  // Otherwise the old content would be gone with no copy of it.
  EXPECT_FALSE(WriteFileAtomically(file, "new", &error, {.keepBackup = true}));
  EXPECT_NE(error.find("Cannot write " + file.string()), std::string::npos) << error;
  EXPECT_NE(error.find("settings.json.bak"), std::string::npos) << error;
  EXPECT_EQ(ReadText(file), "old");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "settings.json.bak" / "x"));
  // A failed write also has to clean up, so neither temporary name may appear in the listing.
  EXPECT_EQ(NamesStartingWith(dir.Path(), ""), (std::vector<std::string>{"settings.json", "settings.json.bak"}));

  // A missing parent folder is reported as an error and is not created.
  EXPECT_FALSE(WriteFileAtomically(dir / "no-such-folder" / "f", "x", &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// A folder left behind under a temporary name (by a crash, a person or another program) cannot be
// removed like a stale file; it is moved aside whole and the write goes on.
class JsonLeftoverFolderTest : public ::testing::TestWithParam<const char*> {};

// Runs once for the temporary name of the file itself and once for that of its backup, so the
// backup option has to be on for the second to matter.
TEST_P(JsonLeftoverFolderTest, IsMovedAsideAndTheWriteGoesOn) {
  TempDir dir;
  const auto file = dir / "prefs.json";
  WriteText(file, "old");
  const std::string leftover = GetParam();
  // The nested content makes the folder non-empty, so a plain remove would fail, and the note
  // shows later whether the folder was moved whole.
  std::filesystem::create_directories(dir / leftover / "inside");
  WriteText(dir / leftover / "inside" / "note", "kept");

  std::vector<std::filesystem::path> moved;
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, "new", &error, {.keepBackup = true, .movedAside = &moved})) << error;
  EXPECT_EQ(ReadText(file), "new");
  EXPECT_EQ(ReadText(dir / "prefs.json.bak"), "old");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].parent_path(), dir.Path());
  // Only the start of the new name is checked, because what follows ".stale-" is not fixed in
  // advance. For example, "prefs.json.tmp" becomes "prefs.json.tmp.stale-" plus some suffix.
  EXPECT_EQ(moved[0].filename().string().rfind(leftover + ".stale-", 0), 0u) << moved[0];
  EXPECT_EQ(ReadText(moved[0] / "inside" / "note"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir / leftover));

  // The next write finds the way clear.
  moved.clear();
  ASSERT_TRUE(WriteFileAtomically(file, "newer", &error, {.keepBackup = true, .movedAside = &moved})) << error;
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(ReadText(file), "newer");
}

INSTANTIATE_TEST_SUITE_P(Names, JsonLeftoverFolderTest, ::testing::Values("prefs.json.tmp", "prefs.json.bak.tmp"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // GoogleTest allows only letters, digits and underscores in
                           // parameterised test names, so "prefs.json.tmp" becomes
                           // "prefs_json_tmp".
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// Reads `path` on a thread; a reader that blocks is released by opening the FIFO for writing, so a
// failing case ends instead of hanging the test program.
std::optional<std::string> ReadWithoutHanging(const std::filesystem::path& path, std::string* error) {
  // The lambda captures by reference, which is sound because the function does not return before
  // the thread has finished.
  auto reading = std::async(std::launch::async, [&] { return ReadFile(path, error); });
  if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "ReadFile(" << path << ") blocked";
    // Opening the write end lets a reader stuck in open go on, and closing it gives that reader
    // end of file. O_NONBLOCK makes this open fail at once, instead of blocking in turn, if no
    // reader is waiting.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  // Waits for the thread to finish, so the error text is complete by the time the caller looks at
  // it.
  return reading.get();
}

TEST(JsonReadFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  TempDir dir;
  // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  const std::pair<const char*, const char*> cases[] = {
      {"fifo", "a FIFO"}, {"folder", "a folder"}, {"/dev/null", "a device"}};
  for (const auto& [name, kind] : cases) {
    // Absolute names are used as they are; the others refer to entries created in the temporary
    // folder.
    const std::filesystem::path path = name[0] == '/' ? std::filesystem::path(name) : dir / name;
    std::string error;
    EXPECT_FALSE(ReadWithoutHanging(path, &error)) << name;
    EXPECT_NE(error.find(path.string() + ": not a regular file but " + kind), std::string::npos) << error;
  }
}

// Kept-aside copies are named after the second they were made in; two in the same second, or a name
// already taken by anything, never lose an earlier copy.
TEST(JsonAside, NamesAreUniqueAndNothingIsReplaced) {
  TempDir dir;
  const auto base = dir / "PLAYER_DATA.corrupt";
  // Take the plain names of this second and the next, whichever the calls below run in.
  const long long now = static_cast<long long>(std::time(nullptr));
  // Two seconds are covered because the clock may tick over between reading the time and the calls
  // below. The first name tried is then likely to be taken already, which forces the search for
  // another.
  for (long long t : {now, now + 1}) {
    WriteText(dir / ("PLAYER_DATA.corrupt-" + std::to_string(t) + ".json"), "earlier");
    WriteText(dir / ("moved.corrupt-" + std::to_string(t)), "earlier");
  }

  std::vector<std::filesystem::path> written;
  for (const char* bytes : {"one", "two", "three"}) {
    std::string error;
    // Three calls in quick succession usually fall in the same second, so they also have to avoid
    // each other's names.
    std::optional<std::filesystem::path> name = WriteAside(base, ".json", bytes, &error);
    ASSERT_TRUE(name) << error;
    EXPECT_EQ(ReadText(*name), bytes);
    EXPECT_EQ(name->extension(), ".json");
    written.push_back(*name);
  }
  for (const std::string& name : NamesStartingWith(dir.Path(), "PLAYER_DATA.corrupt-")) {
    // A file that no call returned is one of those planted above, and it must still have its old
    // content.
    if (std::find(written.begin(), written.end(), dir / name) == written.end()) {
      EXPECT_EQ(ReadText(dir / name), "earlier") << name;
    }
  }
  // Two planted files plus three written ones. A smaller count would mean that one copy had
  // replaced another.
  EXPECT_EQ(NamesStartingWith(dir.Path(), "PLAYER_DATA.corrupt-").size(), 5u);
  EXPECT_TRUE(NamesStartingWith(dir.Path(), "PLAYER_DATA.corrupt.json.tmp").empty());

  std::vector<std::filesystem::path> moved;
  for (const char* bytes : {"a", "b"}) {
    // Created again in each round, because MoveAside took the previous file away under a new name.
    WriteText(dir / "moved", bytes);
    std::string error;
    std::optional<std::filesystem::path> name = MoveAside(dir / "moved", ".corrupt", &error);
    ASSERT_TRUE(name) << error;
    EXPECT_EQ(ReadText(*name), bytes);
    moved.push_back(*name);
  }
  EXPECT_NE(moved[0], moved[1]);
  EXPECT_FALSE(std::filesystem::exists(dir / "moved"));
  // Two planted names plus the two files moved in the loop.
  EXPECT_EQ(NamesStartingWith(dir.Path(), "moved.corrupt-").size(), 4u);

  std::string error;
  // With nothing to move, the call has to fail and name the missing path instead of returning a
  // name that does not exist.
  EXPECT_FALSE(MoveAside(dir / "missing", ".corrupt", &error));
  EXPECT_NE(error.find("Cannot move " + (dir / "missing").string() + " aside"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
