/*
 * Checks how a data folder is chosen and then made ready for use. The first half passes an
 * explicit folder and a set of environment values to DataFolder::Resolve and compares the chosen
 * path and the rule it came from. The second half builds real folders under a TempDir, resolves
 * them and calls Prepare, which has to succeed for new and existing folders and to fail with a
 * reason for unusable ones. In both outcomes the tests look at what is on disk afterwards, because
 * Prepare must not disturb files that were there before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PrefsTestSupport.h"
#include "engine/DataFolder.h"

namespace engine {
namespace {

using prefstest::NamesStartingWith;
using prefstest::ReadOnlyFoldersStopWrites;
using prefstest::ReadText;
using prefstest::TempDir;
using prefstest::WriteText;

// An empty explicitDir stands for no folder given by the caller. The field source holds the name
// of the rule expected to win, either the flag or an environment variable.
struct ResolveCase {
  const char* name;
  const char* explicitDir;
  DataFolderEnv env;
  const char* path;
  const char* source;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case prints its name
// instead of the raw bytes of the struct.
void PrintTo(const ResolveCase& c, std::ostream* out) { *out << c.name; }

class DataFolderResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(DataFolderResolveTest, PicksTheFirstRuleThatApplies) {
  const ResolveCase& c = GetParam();
  std::string error;
  std::optional<DataFolder> folder = DataFolder::Resolve(c.explicitDir, c.env, &error);
  // This must be an ASSERT, since dereferencing an empty optional in the lines below would be
  // undefined.
  ASSERT_TRUE(folder) << error;
  // Paths compare element by element without being normalised first, so "/flag//a/../dir/" would
  // not equal "/flag/dir" here unless Resolve had already tidied it.
  EXPECT_EQ(folder->Path(), std::filesystem::path(c.path));
  EXPECT_EQ(folder->Source(), c.source);
}

// Sets the three variables at once, so the cases using it show precedence: "/flag/dir" beats them
// all, and with no flag RUNWAY_DATA_DIR beats the other two.
const DataFolderEnv kAll = {{"RUNWAY_DATA_DIR", "/env/data"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};

// The flag and RUNWAY_DATA_DIR name the folder itself, while XDG_DATA_HOME gets "/runway" appended
// and HOME gets "/.local/share/runway". An empty value or a relative XDG_DATA_HOME passes the
// choice on to the next rule, so "rel/xdg" with HOME "/home/p" ends at
// "/home/p/.local/share/runway".
INSTANTIATE_TEST_SUITE_P(
    Rules, DataFolderResolveTest,
    ::testing::Values(ResolveCase{"FlagWins", "/flag/dir", kAll, "/flag/dir", "--data-dir"},
                      ResolveCase{"EnvironmentVariable", "", kAll, "/env/data", "RUNWAY_DATA_DIR"},
                      ResolveCase{"XdgDataHome",
                                  "",
                                  {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}},
                                  "/xdg/runway",
                                  "XDG_DATA_HOME"},
                      ResolveCase{"Home", "", {{"HOME", "/home/p"}}, "/home/p/.local/share/runway", "HOME"},
                      ResolveCase{"EmptyValuesCountAsUnset",
                                  "",
                                  {{"RUNWAY_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
                                  "/home/p/.local/share/runway",
                                  "HOME"},
                      ResolveCase{"RelativeXdgIsIgnored",
                                  "",
                                  {{"XDG_DATA_HOME", "rel/xdg"}, {"HOME", "/home/p"}},
                                  "/home/p/.local/share/runway",
                                  "HOME"},
                      ResolveCase{"PathIsNormalised", "/flag//a/../dir/", {}, "/flag/dir", "--data-dir"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFolderResolve, RelativeFlagIsAnchoredAtTheWorkingDirectory) {
  std::optional<DataFolder> folder = DataFolder::Resolve("saves", {});
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->Path(), std::filesystem::current_path() / "saves");
  EXPECT_EQ(folder->File("prefs.json"), std::filesystem::current_path() / "saves" / "prefs.json");
}

TEST(DataFolderResolve, NoRuleAppliesIsAnError) {
  std::string error;
  // The only variable set is relative and HOME is absent, so no rule is left. The message has to
  // mention the flag the user can pass.
  EXPECT_FALSE(DataFolder::Resolve("", {{"XDG_DATA_HOME", "relative"}}, &error));
  EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
}

TEST(DataFolderPrepare, CreatesNestedFolderAndLeavesNothingBehind) {
  TempDir dir;
  auto folder = DataFolder::Resolve((dir / "a/b/c").string(), {});
  ASSERT_TRUE(folder);
  std::string error;
  ASSERT_TRUE(folder->Prepare(&error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  // An empty prefix matches every name, so this also catches a hidden file left over from testing
  // whether the folder is writable.
  EXPECT_TRUE(NamesStartingWith(dir / "a/b/c", "").empty());
}

TEST(DataFolderPrepare, ExistingFolderKeepsItsFiles) {
  TempDir dir;
  WriteText(dir / "prefs.json", "{\"k\": 1}");
  // Occupies a probe-style name containing this process's own id, so Prepare has to cope with the
  // clash without overwriting or deleting the file.
  WriteText(dir / (".write-probe-" + std::to_string(::getpid()) + "-0"), "not ours");
  auto folder = DataFolder::Resolve(dir.Path().string(), {});
  ASSERT_TRUE(folder);
  std::string error;
  ASSERT_TRUE(folder->Prepare(&error)) << error;
  EXPECT_EQ(ReadText(dir / "prefs.json"), "{\"k\": 1}");
  EXPECT_EQ(ReadText(dir / (".write-probe-" + std::to_string(::getpid()) + "-0")), "not ours");
  // The two entries are prefs.json and the planted probe file; a third would be something Prepare
  // left behind.
  EXPECT_EQ(NamesStartingWith(dir.Path(), "").size(), 2u);
}

// The setUp member is a plain function pointer, so the lambdas that fill it cannot capture
// anything and get the folder as an argument.
struct UnusableCase {
  const char* name;
  // Builds the situation under `root` and returns the data folder to prepare.
  std::filesystem::path (*setUp)(const std::filesystem::path& root);
  const char* reason;
  bool needsPermissionChecks;
};

void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.name; }

class DataFolderUnusableTest : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(DataFolderUnusableTest, FailsWithPathAndReasonAndTouchesNothing) {
  TempDir dir;
  // A process that ignores permission bits could write into the folder, and Prepare would then
  // succeed, so these cases are skipped before anything is built.
  if (GetParam().needsPermissionChecks && !ReadOnlyFoldersStopWrites(dir.Path())) {
    GTEST_SKIP() << "this process may write into read-only folders (root); other cases cover it";
  }
  // Written before setUp runs, because two of the cases return a path at or below this file.
  WriteText(dir / "keep.txt", "player data");
  std::filesystem::path target = GetParam().setUp(dir.Path());
  auto folder = DataFolder::Resolve(target.string(), {});
  ASSERT_TRUE(folder);

  std::string error;
  EXPECT_FALSE(folder->Prepare(&error));
  EXPECT_NE(error.find("Cannot use data folder " + target.string()), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(ReadText(dir / "keep.txt"), "player data");
}

INSTANTIATE_TEST_SUITE_P(Situations, DataFolderUnusableTest,
                         ::testing::Values(UnusableCase{"ParentIsAFile",
                                                        [](const std::filesystem::path& root) {
                                                          // A path component that is a file makes the system
                                                          // refuse the creation, and its error text is the
                                                          // expected reason.
                                                          return root / "keep.txt" / "data";
                                                        },
                                                        "Not a directory", false},
                                           UnusableCase{"PathIsAFile",
                                                        [](const std::filesystem::path& root) {
                                                          return root / "keep.txt";
                                                        },
                                                        "not a folder", false},
                                           UnusableCase{"ReadOnlyFolder",
                                                        [](const std::filesystem::path& root) {
                                                          // Mode 0500 lets the owner list and enter the folder
                                                          // but not add entries, so the folder exists and yet
                                                          // no file can be created in it.
                                                          std::filesystem::create_directory(root / "ro");
                                                          ::chmod((root / "ro").c_str(), 0500);
                                                          return root / "ro";
                                                        },
                                                        "Permission denied", true},
                                           UnusableCase{"ReadOnlyParent",
                                                        [](const std::filesystem::path& root) {
                                                          std::filesystem::create_directory(root / "ro");
                                                          ::chmod((root / "ro").c_str(), 0500);
                                                          // Here the data folder itself is missing, so the
                                                          // failure comes from creating it, not from writing
                                                          // into it.
                                                          return root / "ro" / "data";
                                                        },
                                                        "Permission denied", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
