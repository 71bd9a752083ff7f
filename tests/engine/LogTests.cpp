/*
 * Drives the log's file output in a fresh temporary directory and checks what rotation leaves on
 * disk. Each test opens runway.log with a bound of 1000 bytes, writes through Log::Info, closes
 * the file and then reads the log and, where it matters, runway.log.1. Closing comes before
 * reading, so the checks see finished files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PrefsTestSupport.h"
#include "engine/Log.h"

namespace engine {
namespace {

using prefstest::NamesStartingWith;
using prefstest::ReadText;
using prefstest::TempDir;
using prefstest::WriteText;

constexpr std::uintmax_t kBound = 1000;

// Opens the log file for the test's lifetime; stderr stays quiet.
class LogFileTest : public ::testing::Test {
 protected:
  // Runs before dir is destroyed, so the file gets closed even when a failed ASSERT ends a test
  // early; after a normal test this is a second close.
  void TearDown() override { Log::CloseFile(); }
  std::filesystem::path File() const { return dir / "runway.log"; }
  std::filesystem::path Old() const { return dir / "runway.log.1"; }

  TempDir dir;
  TestLogSink quiet;
};

TEST_F(LogFileTest, RotatesAtItsBoundAndKeepsOneOldFile) {
  ASSERT_TRUE(Log::OpenFile(File().string(), kBound));
  // Each message has at least 47 characters, so 500 of them reach the bound some twenty times.
  for (int i = 0; i < 500; ++i) Log::Info("line " + std::to_string(i) + " " + std::string(40, '.'));
  Log::CloseFile();

  EXPECT_EQ(NamesStartingWith(dir.Path(), ""), (std::vector<std::string>{"runway.log", "runway.log.1"}));
  const std::string current = ReadText(File());
  const std::string old = ReadText(Old());
  EXPECT_LE(current.size(), kBound);
  EXPECT_GT(old.size(), kBound / 2);
  EXPECT_LE(old.size(), kBound + 100) << "a file is rotated once the line that reaches the bound is written";
  EXPECT_NE(current.find("line 499 "), std::string::npos);
  // The old file holds the lines just before the current ones.
  const std::size_t firstCurrent = std::stoul(current.substr(current.find("line ") + 5));
  EXPECT_NE(old.find("line " + std::to_string(firstCurrent - 1) + " "), std::string::npos);
}

TEST_F(LogFileTest, AFileAlreadyPastItsBoundIsRotatedWhenOpened) {
  const std::string earlier(5000, 'e');
  WriteText(File(), earlier);
  WriteText(Old(), "older still");
  ASSERT_TRUE(Log::OpenFile(File().string(), kBound));
  Log::Info("this run");
  Log::CloseFile();
  EXPECT_EQ(ReadText(Old()), earlier);
  const std::string current = ReadText(File());
  EXPECT_NE(current.find("this run"), std::string::npos);
  // Eleven e's in a row would mean that earlier text was carried over.
  EXPECT_EQ(current.find('e' + std::string(10, 'e')), std::string::npos);
}

TEST_F(LogFileTest, AFileUnderItsBoundIsAppendedTo) {
  WriteText(File(), "earlier run\n");
  ASSERT_TRUE(Log::OpenFile(File().string(), kBound));
  Log::Info("this run");
  Log::CloseFile();
  const std::string current = ReadText(File());
  EXPECT_EQ(current.rfind("earlier run\n", 0), 0u);
  EXPECT_NE(current.find("this run"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Old()));
}

TEST_F(LogFileTest, AnOldFileThatCannotBeReplacedLeavesTheLogGrowingWithEveryLine) {
  // A non-empty directory at the old file's path cannot be replaced by a file, which makes
  // rotation fail here.
  std::filesystem::create_directories(Old() / "in-the-way");
  ASSERT_TRUE(Log::OpenFile(File().string(), kBound));
  for (int i = 0; i < 100; ++i) Log::Info("line " + std::to_string(i) + " " + std::string(40, '.'));
  Log::CloseFile();
  const std::string current = ReadText(File());
  EXPECT_GT(current.size(), kBound);
  EXPECT_NE(current.find("line 0 "), std::string::npos);
  EXPECT_NE(current.find("line 99 "), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(Old() / "in-the-way"));
}

}  // namespace
}  // namespace engine
