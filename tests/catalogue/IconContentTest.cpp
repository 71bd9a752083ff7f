// The packaged content passes the full catalogue check, pictures included, and the pictures the icon
// keys name are real icons rather than placeholders.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "import/Import.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// RUNWAY_CONTENT_DIR has to be defined by the build as a string; both the catalogue check and the
// picture paths below start from it.
const std::filesystem::path kContent = RUNWAY_CONTENT_DIR;

TEST(IconContentTest, PackagedContentPassesTheCheckWithTemplatesAndPictures) {
  std::ostringstream out, err;
  const int status = CheckCatalogues(kContent, CheckOptions{.files = true}, out, err);
  EXPECT_EQ(status, 0) << err.str();
  // Status 0 alone is not enough: a message on the error stream fails the test even when the check
  // reports success.
  EXPECT_EQ(err.str(), "");

  // One count line per category, in ItemType order.
  std::istringstream lines(out.str());
  std::string line;
  int counted = 0;
  // ASSERT leaves only the lambda, so one bad category does not end the walk; it skips its
  // increment and the total of 11 below comes out short.
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    ASSERT_TRUE(std::getline(lines, line)) << "no count line for " << ToString(C);
    const std::string prefix = std::string(ToString(C)) + " ";
    ASSERT_TRUE(line.starts_with(prefix)) << line;
    EXPECT_GT(std::stoi(line.substr(prefix.size())), 1) << line;
    ++counted;
  });
  EXPECT_EQ(counted, 11);
  EXPECT_FALSE(std::getline(lines, line)) << "unexpected line: " << line;
}

class IconPictureTest : public testing::TestWithParam<const char*> {};

TEST_P(IconPictureTest, DecodesAsAFullSizeIconWithAGlyph) {
  const std::filesystem::path path = kContent / (std::string(GetParam()) + ".png");
  int width = 0, height = 0, channels = 0;
  // The last argument asks for four bytes a pixel whatever the file holds, while channels still
  // reports the file's own count, so expecting 4 there demands a stored alpha channel.
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << path << ": " << stbi_failure_reason();
  EXPECT_EQ(width, 96);
  EXPECT_EQ(height, 96);
  EXPECT_EQ(channels, 4);

  // The centre is opaque tile or glyph, and the glyph gives it more than the tile's one colour.
  const auto at = [&](int x, int y) {
    return pixels + (static_cast<size_t>(y) * 96 + static_cast<size_t>(x)) * 4;
  };
  EXPECT_EQ(at(48, 48)[3], 255);
  bool flat = true;
  const stbi_uc* first = at(0, 0);
  // Counts opaque pixels whose colour differs from the centre's. More than 96 * 4 = 384 of the
  // 9216 pixels must differ, so a few stray pixels on a one-colour tile do not pass.
  int distinct = 0;
  // The width test in the condition skips the scan for a picture of another width, since at()
  // steps by rows of exactly 96 pixels.
  for (int y = 0; y < height && width == 96; ++y)
    for (int x = 0; x < width; ++x) {
      const stbi_uc* p = at(x, y);
      if (p[0] != first[0] || p[1] != first[1] || p[2] != first[2] || p[3] != first[3]) flat = false;
      if (p[3] == 255 && (p[0] != at(48, 48)[0] || p[1] != at(48, 48)[1] || p[2] != at(48, 48)[2]))
        ++distinct;
    }
  EXPECT_FALSE(flat);
  EXPECT_GT(distinct, 96 * 4) << "hardly anything but one colour on the tile";
  stbi_image_free(pixels);
}

INSTANTIATE_TEST_SUITE_P(IconContent, IconPictureTest,
                         testing::Values("icons/hats/HeadPhone1", "icons/hats/Bow5", "icons/shirts/Swim3",
                                         "icons/skirts/Trouser2", "icons/emotions/Emotion7",
                                         "icons/glasses/Glass4", "icons/necks/Scarf3", "icons/wings/Wing2"));

}  // namespace
