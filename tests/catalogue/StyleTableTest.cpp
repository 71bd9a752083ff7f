/*
 * Parses style and theme tables from JSON text and checks the entries they give, or the lines
 * added to the errors list when a table is refused. A style table is followed one step further,
 * into a CustomStyleManager that finds styles by id. Refused tables give an empty result and
 * report through the list, not by throwing, so the tests read both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/StyleTable.h"
#include "catalogue/ThemeData.h"
#include "engine/render/Texture.h"

namespace {

TEST(StyleTable, MembersLeftOutKeepTheDefaultsAndNamesBecomeValues) {
  std::vector<std::string> errors;
  auto table = ParseStyleTable(R"({"styleList": [
      {"type": "Title", "styleId": 1, "currency": "Event", "starRequired": 5, "titTxt": "AMATEUR"},
      {"type": "OutfitPack", "styleId": 121, "currency": "SPECIALEVENT", "icon": "icons/styles/snow",
       "name": "snow", "skinColorCode": 2, "hairType": "Hair31", "isUseDefaultHair": false,
       "hairColor": {"r": 0.5, "g": 0.25, "b": 1, "a": 1}, "dressType": "Dress18", "hatType": "Bow30"},
      {"type": "Effect", "styleId": 4, "currency": "ADS", "effectPrefab": "templates/effects/Hearts"}]})",
                               errors);
  // The message is evaluated only when the check fails, so errors.front() is not touched on an
  // empty list after a good parse.
  ASSERT_TRUE(table) << errors.front();
  ASSERT_EQ(table->size(), 3u);
  const StyleData& title = (*table)[0].data;
  EXPECT_EQ(title.titTxt, "AMATEUR");
  // The title gives no icon, hair or default hair flag, so these three lines check defaults. The
  // flag's default is true, which is why the outfit below sets it to false: that shows the member
  // is really read.
  EXPECT_EQ(title.icon, nullptr);
  EXPECT_EQ(title.hairType, HairType::None);
  EXPECT_TRUE(title.isUseDefaultHair);
  const StyleData& outfit = (*table)[1].data;
  EXPECT_EQ(outfit.currency, Currency::SPECIALEVENT);
  EXPECT_EQ(outfit.dressType, FullDressType::Dress18);
  EXPECT_EQ(outfit.hatType, HatType::Bow30);
  EXPECT_FALSE(outfit.isUseDefaultHair);
  EXPECT_EQ(outfit.hairColor, (engine::Color{0.5f, 0.25f, 1, 1}));
  ASSERT_NE(outfit.icon, nullptr);
  ASSERT_NE(outfit.icon->texture, nullptr);
  EXPECT_EQ(outfit.icon->texture->contentKey, "icons/styles/snow");
  // The effect's key is kept on the table entry, beside the style data and not inside it, and
  // stays empty for a style that names no effect.
  EXPECT_EQ((*table)[2].effectKey, "templates/effects/Hearts");
  EXPECT_TRUE((*table)[1].effectKey.empty());

  CustomStyleManager manager;
  // Five entries are put in beforehand to show that filling replaces the list: the size must end
  // at 3, not 8.
  manager.styleList.resize(5);
  FillStyleList(manager, *table);
  ASSERT_EQ(manager.styleList.size(), 3u);
  // The lookup goes by styleId, not by position: the list has three entries and style 121 is the
  // second.
  ASSERT_NE(manager.GetStyleData(121), nullptr);
  EXPECT_EQ(manager.GetStyleData(121)->name, "snow");
}

TEST(StyleTable, BadStylesAreRefusedWithTheStyleNamed) {
  // Each pair is a text and a part of the message it must give. A style is named by its place in
  // the list and, once its id is known, by that id too, so the case without a styleId has only
  // "styleList[0]".
  const std::pair<std::string, std::string> cases[] = {
      {R"([])", R"(expected an object with only the member "styleList")"},
      {R"({"styleList": [{"type": "Title", "currency": "Event"}]})", R"(styleList[0]: "styleId" is missing)"},
      {R"({"styleList": [{"type": "Hat", "styleId": 3, "currency": "Event"}]})",
       R"(styleList[0] (style 3): unknown StyleType "Hat")"},
      {R"({"styleList": [{"type": "Title", "styleId": 3, "currency": "Event", "hatType": "Bow40"}]})",
       R"(styleList[0] (style 3): unknown HatType "Bow40")"},
      {R"({"styleList": [{"type": "Title", "styleId": 3, "currency": "Event", "dressType": "Dress60"}]})",
       R"(unknown FullDressType "Dress60")"},
      {R"({"styleList": [{"type": "Title", "styleId": 3, "currency": "Event", "titText": "STAR"}]})",
       R"(styleList[0] (style 3): unknown member "titText")"},
      {R"({"styleList": [{"type": "Title", "styleId": 3, "currency": "Event"},
                         {"type": "Title", "styleId": 3, "currency": "Event"}]})",
       "styleList[1] (style 3): styleId 3 is also that of styleList[0]"},
      {R"({"styleList": [{"type": "OutfitPack", "styleId": 3, "currency": "ADS",
                         "hairColor": {"r": 1, "g": 1}}]})",
       R"(styleList[0] (style 3): hairColor: "b" is missing)"},
      // Would be infinity, which the save record's outfit snapshot cannot keep.
      {R"({"styleList": [{"type": "OutfitPack", "styleId": 3, "currency": "ADS",
                         "hairColor": {"r": 1e39, "g": 0, "b": 0, "a": 1}}]})",
       R"(styleList[0] (style 3): hairColor: "r" must be a number within the float range, not 1e+39)"},
      {R"({"styleList": [{"type": "OutfitPack", "styleId": 3, "currency": "ADS", "skinColorCode": -1}]})",
       "cannot be negative"},
      {R"({"styleList": [{"type": "Effect", "styleId": 3, "currency": "ADS", "effectPrefab": "/abs/fx"}]})",
       R"("effectPrefab" "/abs/fx" is not a content key)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseStyleTable(text, errors));
    bool found = false;
    // Searches all the reported lines, so the expected one need not come first or alone.
    for (const auto& e : errors) found = found || e.find(message) != std::string::npos;
    // The list may be empty here, and front() on an empty vector is undefined, so that is tested
    // first.
    EXPECT_TRUE(found) << (errors.empty() ? "no problem reported" : errors.front());
  }
}

TEST(ThemeTable, HoldsEachThemeOnceInItsOrder) {
  // Builds the entries of all eight themes as one comma-separated run, with no comma before the
  // first, so that it can be used in both the good table and the one with a duplicate.
  std::string eight;
  for (const char* t : {"Beach", "Modern", "School", "Universe", "Ancient", "Summer", "Sport", "Holiday"})
    eight += std::string(eight.empty() ? "" : ",") + R"({"theme": ")" + t + R"(", "sprite": "icons/themes/)" +
             t + R"(", "achievementStyle": 100})";
  std::vector<std::string> errors;
  auto themes = ParseThemeTable(R"({"listTheme": [)" + eight + "]}", errors);
  ASSERT_TRUE(themes) << errors.front();
  ASSERT_EQ(themes->size(), 8u);
  EXPECT_EQ((*themes)[0].data.theme, ThemePool::Beach);
  EXPECT_EQ((*themes)[0].data.sprite->texture->contentKey, "icons/themes/Beach");

  // The list is used again, so it is emptied first; the exact comparison below would also see
  // lines left from an earlier parse.
  errors.clear();
  // The second Beach follows the eight entries, so it is at index 8 and the first at index 0, as
  // the message says. No theme is missing, so that must be the only line.
  const std::string twice =
      R"({"listTheme": [)" + eight + R"(, {"theme": "Beach", "sprite": "x", "achievementStyle": 1}]})";
  EXPECT_FALSE(ParseThemeTable(twice, errors));
  EXPECT_EQ(errors, (std::vector<std::string>{"listTheme[8] (Beach): the theme is also listTheme[0]"}));

  errors.clear();
  EXPECT_FALSE(ParseThemeTable(R"({"listTheme": [{"theme": "Beach", "sprite": "x", "achievementStyle": 1}]})",
                               errors));
  // Eight themes less the one given leaves seven.
  EXPECT_EQ(errors.size(), 7u) << "one line per theme that has no entry";
}

}  // namespace
