/*
 * Checks the item type tables and the CMake script that generates them. The first tests look up
 * names, numbers and counts in the enumerations compiled into the test, including lookups that
 * must find nothing. The generator tests write a small table into a temporary directory, run the
 * script on it through the shell, and inspect the exit status, the printed message and the header.
 * They are skipped where cmake cannot be run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ItemTypes.h"

namespace {

// Walks every number of each category, so a gap, a wrong count or a name that does not lead back
// to its number fails with the value shown.
TEST(ItemTypes, EachCategoryHasItsCountOfContiguousMembersFromNone) {
  const std::pair<ItemType, std::size_t> cases[] = {
      {ItemType::Hat, 138},    {ItemType::Skirt, 101}, {ItemType::Shirt, 188},    {ItemType::Shoe, 50},
      {ItemType::Emotion, 46}, {ItemType::Hair, 60},   {ItemType::FullDress, 60}, {ItemType::Glass, 28},
      {ItemType::Neck, 61},    {ItemType::Bag, 30},    {ItemType::Wing, 40},
  };
  for (const auto& [category, count] : cases) {
    SCOPED_TRACE(std::string(ToString(category)));
    EXPECT_EQ(TypeCountInCategory(category), count);
    EXPECT_EQ(TypeNameInCategory(category, 0), "None");
    // The count is also the first number past the end: Hat has 138 members, 0 to 137, so 138 finds
    // nothing.
    EXPECT_EQ(TypeNameInCategory(category, static_cast<int>(count)), std::nullopt);
    EXPECT_EQ(TypeNameInCategory(category, -1), std::nullopt);
    for (int value = 0; value < static_cast<int>(count); ++value) {
      const auto name = TypeNameInCategory(category, value);
      ASSERT_TRUE(name.has_value()) << "gap at " << value;
      EXPECT_EQ(TypeValueInCategory(category, *name), value) << *name;
    }
  }
}

// The family boundaries of the table, and the members out of their family's order.
TEST(ItemTypes, NamesHaveTheirStoredValues) {
  struct Case {
    ItemType category;
    const char* name;
    int value;
  };
  // A number in a name is not its value. Dress18 stands out of order: Dress17 is 17, Dress19 takes
  // 18 and the rest move down by one to Dress46 at 45; then Dress18 takes 46, and Dress47 is back
  // in step at 47.
  const Case cases[] = {
      {ItemType::Hat, "HeadPhone6", 6},       {ItemType::Hat, "Band1", 7},
      {ItemType::Hat, "Hat20", 38},           {ItemType::Hat, "Bow5", 39},
      {ItemType::Hat, "HeadPhone7", 55},      {ItemType::Hat, "Bow39", 124},
      {ItemType::Hat, "Hat39", 137},          {ItemType::Skirt, "Skirt1", 1},
      {ItemType::Skirt, "Trouser1", 2},       {ItemType::Skirt, "Swim2", 20},
      {ItemType::Skirt, "Trouser33", 52},     {ItemType::Skirt, "Skirt29", 100},
      {ItemType::Shirt, "Swim1", 32},         {ItemType::Shirt, "Coat49", 164},
      {ItemType::Shirt, "Top47", 165},        {ItemType::Shirt, "Top69", 187},
      {ItemType::Shoe, "Shoe49", 49},         {ItemType::Emotion, "Emotion32", 32},
      {ItemType::Emotion, "EmotionBase", 33}, {ItemType::Emotion, "Emotion33", 34},
      {ItemType::Emotion, "Emotion44", 45},   {ItemType::Hair, "Hair59", 59},
      {ItemType::FullDress, "Dress17", 17},   {ItemType::FullDress, "Dress19", 18},
      {ItemType::FullDress, "Dress46", 45},   {ItemType::FullDress, "Dress18", 46},
      {ItemType::FullDress, "Dress47", 47},   {ItemType::FullDress, "Dress59", 59},
      {ItemType::Glass, "Glass27", 27},       {ItemType::Neck, "Scarf1", 11},
      {ItemType::Neck, "Necklace11", 17},     {ItemType::Neck, "Scarf30", 50},
      {ItemType::Neck, "Necklace30", 60},     {ItemType::Bag, "Bag29", 29},
      {ItemType::Wing, "Wing39", 39},
  };
  for (const Case& c : cases) {
    // Checks both directions, since stored data can be right in one and wrong in the other.
    EXPECT_EQ(TypeValueInCategory(c.category, c.name), c.value) << c.name;
    EXPECT_EQ(TypeNameInCategory(c.category, c.value), c.name) << c.value;
  }
  // The enumerator, the lookup by name and the lookup by number must agree on the member that is
  // out of order.
  EXPECT_EQ(static_cast<int>(FullDressType::Dress18), 46);
  EXPECT_EQ(EnumFromString<FullDressType>("Dress18"), FullDressType::Dress18);
  EXPECT_EQ(ToString(static_cast<FullDressType>(46)), "Dress18");
}

TEST(ItemTypes, UnknownNamesAndCategoriesFindNothing) {
  // The categories run from 0 to 10, so 11 is the first number that is none.
  const ItemType noCategory = static_cast<ItemType>(11);
  struct Case {
    ItemType category;
    const char* name;
  };
  const Case cases[] = {
      {ItemType::Hat, "Dress18"},  // another category's member
      {ItemType::Hat, "Bow40"},    // past the family's end
      {ItemType::Hat, "Bow05"},    // numbers carry no leading zeros
      {ItemType::Hat, "bow5"},    {ItemType::Hat, "Bow"},
      {ItemType::Hat, ""},        {ItemType::FullDress, "Dress60"},
      {ItemType::Shirt, "Top1"},  // tops start at 47
      {noCategory, "None"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeValueInCategory(c.category, c.name), std::nullopt) << c.name;
  }
  EXPECT_EQ(TypeNameInCategory(noCategory, 0), std::nullopt);
  // An unknown category counts as empty, so a loop over its members does nothing.
  EXPECT_EQ(TypeCountInCategory(noCategory), 0u);
  EXPECT_EQ(TypeCountInCategory(static_cast<ItemType>(-1)), 0u);
  // The same name can mean different items in different categories.
  EXPECT_EQ(TypeValueInCategory(ItemType::Skirt, "Swim1"), 19);
  // Skirt has a Swim1 of its own at 19, so a name is of use only together with its category.
  EXPECT_EQ(TypeValueInCategory(ItemType::Shirt, "Swim1"), 32);
}

TEST(ItemTypes, EveryCategoryVisitsItsOwnEnumeration) {
  for (const auto& entry : EnumEntries<ItemType>()) {
    // The visitor gets the category's enumeration as a type and maps it back with CategoryOf. A
    // category the dispatch does not know would return the fallback -1, and one wired to another
    // enumeration would return that one's category; both differ from the entry.
    const ItemType visited = VisitTypeEnum(entry.value, static_cast<ItemType>(-1),
                                           []<class E>(std::type_identity<E>) { return CategoryOf<E>; });
    EXPECT_EQ(visited, entry.value) << entry.name;
  }
  // Checks the opposite direction, from category to type, while compiling.
  static_assert(std::is_same_v<TypeEnumOf<ItemType::Neck>, NeckType>);
}

// The generator runs on the table at build time; a wrong line must stop the build with a clear message.
class ItemTypeGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before the directory is made, so a skipped test leaves nothing behind. A skip in SetUp
    // also keeps the test body from running.
    if (std::system("cmake --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "cmake is not on PATH";
    // mkdtemp writes the directory's real name over the X characters, so this must be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/runway-itemtypes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // dir_ is still empty when SetUp skipped or could not make the directory, and then there is
    // nothing to remove.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Returns the exit status and fills `output` with what cmake printed.
  int Generate(const std::string& table, std::string& output) {
    { std::ofstream(dir_ / "ItemTypeFamilies.txt", std::ios::binary) << table; }
    // The table is complete on disk by now: the stream lived only in the block above and was
    // closed at its end. Binary mode keeps the CRLF line ends that one test depends on.
    const std::filesystem::path script =
        std::filesystem::path(RUNWAY_FIXTURES) / "../../cmake/GenerateItemTypes.cmake";
    // The -D definitions come before -P, because cmake passes on to the script only those given
    // ahead of it. 2>&1 brings the error messages, which cmake writes to stderr, into the pipe.
    const std::string command = "cmake '-DINPUT=" + (dir_ / "ItemTypeFamilies.txt").string() +
                                "' '-DOUTPUT=" + Header().string() + "' -P '" + script.string() + "' 2>&1";
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened counts as a failure too, but `output` stays empty, so the tests
    // that look for a message still fail.
    if (!pipe) return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for cmake and returns its wait status. The tests compare it only with 0, which
    // means a normal end with exit code 0.
    return pclose(pipe);
  }

  std::filesystem::path Header() const { return dir_ / "ItemTypes.generated.h"; }

  std::filesystem::path dir_;
};

TEST_F(ItemTypeGenerator, RejectsMalformedTablesNamingTheLine) {
  struct Case {
    const char* table;
    const char* message;
  };
  const Case cases[] = {
      {"HatType HeadPhone 1 6\n", "ItemTypeFamilies.txt:1: HatType must start with the single member None"},
      {"HatType None\nHatType Bow 3 1\n", "ItemTypeFamilies.txt:2: the range 3 to 1 runs backwards"},
      {"HatType None\n\n# bows\nHatType Bow 1 4\nHatType Bow 4 5\n",
       "ItemTypeFamilies.txt:5: HatType already has a member Bow4"},
      {"HatType None\nHatType Bow x 2\n", "ItemTypeFamilies.txt:2: the range 'x 2' must be two non-negative"},
      {"HatType None\nHatType Bow 1\n", "ItemTypeFamilies.txt:2: expected '<Enumeration> <Name>'"},
      {"Hat None\n", "ItemTypeFamilies.txt:1: 'Hat' is not an enumeration name"},
      {"HatType None;\n", "ItemTypeFamilies.txt:1: 'None?' is not a valid member name"},
      {"HatType None\nHatType 5Bow 1 2\n", "ItemTypeFamilies.txt:2: '5Bow' is not a valid member name"},
      {"# nothing but a comment\n", "the table defines no enumeration"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_NE(Generate(c.table, output), 0) << c.table;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.table << "\n--- got:\n" << output;
    // A refused table must leave no header that a later build step could pick up.
    EXPECT_FALSE(std::filesystem::exists(Header())) << c.table;
  }
}

TEST_F(ItemTypeGenerator, NumbersMembersInLineOrderAndAcceptsCrlfAndComments) {
  std::string output;
  // Values follow the order of the lines, not the numbers in the names: None is 0, Dress1 is 1,
  // the range 3 to 4 takes 2 and 3, Dress2 gets 4 and Base 5. A name without a range adds one
  // member with no number.
  ASSERT_EQ(Generate("# dresses; out of order\r\nFullDressType None\r\nFullDressType Dress 1 1  # first\r\n"
                     "FullDressType Dress 3 4\r\n\r\nFullDressType Dress 2 2\r\nFullDressType Base\r\n",
                     output),
            0)
      << output;
  std::ifstream in(Header());
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  // Looks for fragments and not the whole text, so layout and comments in the header can change
  // without breaking the test.
  for (const char* member :
       {"X(None, 0)", "X(Dress1, 1)", "X(Dress3, 2)", "X(Dress4, 3)", "X(Dress2, 4)", "X(Base, 5)",
        "RUNWAY_DEFINE_ENUM(FullDressType, RUNWAY_FULL_DRESS_TYPE_MEMBERS);",
        "X(FullDress, FullDressType)"}) {
    EXPECT_NE(header.find(member), std::string::npos) << member << "\n--- in:\n" << header;
  }
}

}  // namespace
