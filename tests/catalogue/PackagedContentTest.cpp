// Rules the authored content must keep for play to make sense: enough items on every shelf line for
// every theme, items that suit their theme, reward ids that exist, and the styles the lobby relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/CatalogueAsset.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/StyleTable.h"
#include "catalogue/ThemeData.h"
#include "engine/ContentTestSupport.h"
#include "engine/Json.h"
#include "engine/Log.h"

using namespace catalogue_test;

namespace {

// Reads the file directly, without the content loader, and runs Init before handing the catalogue
// back. A missing or refused file is recorded as a failure and gives an empty catalogue, so a
// caller's loop over the records may do nothing, but the test has already failed.
template <ItemType C>
ScriptableCatalogue<C> Packaged() {
  std::vector<std::string> errors;
  auto text = engine::ReadFile(PackagedContent() / (CatalogueKey(C) + ".json"));
  auto catalogue = text ? ParseCatalogue<C>(*text, errors) : std::nullopt;
  // A missing file leaves errors empty, so front() may be called only after the check.
  EXPECT_TRUE(catalogue) << CatalogueKey(C) << (errors.empty() ? "" : ": " + errors.front());
  if (!catalogue) return {};
  catalogue->Init();
  return *catalogue;
}

// A missing file is parsed as empty text, so it goes through the same check as a malformed one. On
// failure the caller gets an empty list, which is why the tests assert that it is not empty before
// relying on it.
std::vector<StyleEntry> PackagedStyles() {
  std::vector<std::string> errors;
  auto styles =
      ParseStyleTable(engine::ReadFile(PackagedContent() / "styles/styles.json").value_or(""), errors);
  EXPECT_TRUE(styles) << (errors.empty() ? "" : errors.front());
  return styles.value_or(std::vector<StyleEntry>{});
}

std::vector<ThemeEntry> PackagedThemes() {
  std::vector<std::string> errors;
  auto themes = ParseThemeTable(engine::ReadFile(PackagedContent() / "themes.json").value_or(""), errors);
  EXPECT_TRUE(themes) << (errors.empty() ? "" : errors.front());
  return themes.value_or(std::vector<ThemeEntry>{});
}

// What a shelf line may show a new player: not an event item, on sale, scoring for the theme.
template <ItemType C>
bool OnShelfForNewPlayer(const ItemData<C>& r, ThemePool theme, int group) {
  // Four conditions must hold together. Group 0 accepts any typeGroup; otherwise it must match, so
  // a hat in group 2 passes for group 0 or 2 but not for 1. A price of -1 marks an item that is
  // not on sale.
  return r.currency != Currency::Event && r.price != -1 && r.Score(theme) != 0 &&
         (group == 0 || r.typeGroup == group);
}

// Requests all the tables at once and waits for the whole set. The handles are kept in the order
// of the enum, which lets the checks afterwards compare positions with categories.
TEST(PackagedContent, EveryTableLoadsThroughTheContentLoader) {
  engine::ContentLoader loader(PackagedContent().string());
  RegisterCatalogueContent(loader);
  engine::TestLogSink log;
  std::vector<engine::LoadHandle<CatalogueAsset>> catalogues;
  std::vector<engine::LoadHandle<IconCatalogueAsset>> icons;
  for (const auto& c : EnumEntries<ItemType>()) {
    catalogues.push_back(loader.LoadAsync<CatalogueAsset>(CatalogueKey(c.value)));
    icons.push_back(loader.LoadAsync<IconCatalogueAsset>(IconCatalogueKey(c.value)));
  }
  auto styles = loader.LoadAsync<StyleTableAsset>(std::string(kStyleTableKey));
  auto themes = loader.LoadAsync<ThemeTableAsset>(std::string(kThemeTableKey));
  // This has to be fatal: if the loads did not finish, the results read below would not be there
  // yet.
  ASSERT_TRUE(engine::test::PumpUntil(loader, [&] {
    return styles.IsDone() && themes.IsDone() &&
           std::all_of(catalogues.begin(), catalogues.end(), [](auto& h) { return h.IsDone(); }) &&
           std::all_of(icons.begin(), icons.end(), [](auto& h) { return h.IsDone(); });
  }));
  for (std::size_t i = 0; i < catalogues.size(); ++i) {
    ASSERT_NE(catalogues[i].Result(), nullptr) << catalogues[i].Key();
    // The enum values run from 0 in order, so position i must hold category i. A file that parses
    // but holds another category's records is caught here.
    EXPECT_EQ(static_cast<std::size_t>(catalogues[i].Result()->category()), i);
    ASSERT_NE(icons[i].Result(), nullptr) << icons[i].Key();
    EXPECT_EQ(static_cast<std::size_t>(icons[i].Result()->category()), i);
  }
  ASSERT_NE(styles.Result(), nullptr);
  ASSERT_NE(themes.Result(), nullptr);
  // A table can load and still draw a complaint, so a single logged error or warning fails the
  // test.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, ""), 0);
}

// Gathers the ids of every category into one map, because a reward names an item by its id alone
// and the same id in two categories would be ambiguous.
TEST(PackagedContent, ItemIdsAreUniqueAndTheRewardItemsExist) {
  std::map<int, std::string> owner;
  std::map<int, Currency> currency;
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    const auto catalogue = Packaged<C>();
    for (const auto& r : catalogue.Records()) {
      // try_emplace leaves an existing entry untouched, so on a duplicate the message can name
      // both the new record and the one that had the id first.
      auto [it, added] =
          owner.try_emplace(r.itemId, std::string(ToString(C)) + " " + std::string(ToString(r.type)));
      EXPECT_TRUE(added) << "itemId " << r.itemId << " of " << ToString(r.type) << " is also " << it->second;
      currency[r.itemId] = r.currency;
    }
  });
  // The daily and online reward tables grant these ids; a reward of a free item would give nothing.
  const int rewards[] = {7123, 1838, 1020, 421,  301,  7315, 1312, 1802, 121,  424,  1837,
                         7122, 1822, 2727, 116,  1115, 7007, 7010, 1019, 2903, 815,  2905,
                         408,  1011, 7116, 316,  820,  1319, 422,  1701, 1009, 1902, 122,
                         2909, 7008, 1106, 7306, 423,  1304, 1118, 1703, 2732, 7305};
  for (int id : rewards) {
    // Checked before the lookups by index below, since operator[] on a map would quietly add an
    // entry for an unknown id.
    ASSERT_TRUE(owner.count(id)) << "no item has the reward id " << id;
    EXPECT_NE(currency[id], Currency::FREE) << owner[id];
  }
}

TEST(PackagedContent, EveryShelfLineHasEnoughItemsAndAFreeOneForEveryTheme) {
  // One shelf line: a category, optionally narrowed to one typeGroup, and the number of items it
  // needs. Hats and neckwear each feed several lines through their groups. The name serves only
  // the failure messages.
  struct Line {
    const char* name;
    ItemType category;
    int group;
    std::size_t count;
  };
  const Line lines[] = {
      {"skirt", ItemType::Skirt, 0, 12},     {"shoe", ItemType::Shoe, 0, 8},
      {"shirt", ItemType::Shirt, 0, 12},     {"headphone", ItemType::Hat, 1, 5},
      {"mu", ItemType::Hat, 2, 9},           {"no", ItemType::Hat, 3, 5},
      {"hair", ItemType::Hair, 0, 11},       {"emotion", ItemType::Emotion, 0, 10},
      {"dress", ItemType::FullDress, 0, 13}, {"bag", ItemType::Bag, 0, 8},
      {"wing", ItemType::Wing, 0, 6},        {"glass", ItemType::Glass, 0, 7},
      {"necklace", ItemType::Neck, 1, 5},    {"scarf", ItemType::Neck, 2, 10},
  };
  for (const Line& line : lines) {
    ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
      // The category is known only at run time while Packaged needs it as a template argument, so
      // all categories are visited and the others return here, before their file is read.
      if (C != line.category) return;
      const auto catalogue = Packaged<C>();
      const auto& records = catalogue.Records();
      for (const auto& theme : EnumEntries<ThemePool>()) {
        SCOPED_TRACE(std::string(line.name) + " line, " + std::string(theme.name));
        std::size_t eligible = 0, free = 0, gold = 0;
        // Counting starts at index 1, so the table's first record never helps to fill a line: a
        // skirt line that needs 12 must find them among the others.
        for (std::size_t i = 1; i < records.size(); ++i) {
          if (!OnShelfForNewPlayer(records[i], theme.value, line.group)) continue;
          ++eligible;
          // The comparison adds 1 or 0. Both sums count only eligible records, so a free item that
          // scores 0 for the theme does not satisfy the check for that theme.
          free += records[i].currency == Currency::FREE;
          gold += records[i].currency == Currency::COIN;
        }
        EXPECT_GE(eligible, line.count);
        EXPECT_GT(free, 0u);
        EXPECT_GT(gold, 0u);
      }
    });
  }
}

TEST(PackagedContent, ItemsScoreForTheThemesTheySuit) {
  const auto shirts = Packaged<ItemType::Shirt>();
  const auto skirts = Packaged<ItemType::Skirt>();
  // The family is a prefix of the enumerator's name, so "Swim" covers each type whose name starts
  // with it. Each of them must score above 0 for each listed theme.
  auto check = [](const auto& records, std::string_view family, std::initializer_list<ThemePool> themes) {
    int seen = 0;
    for (const auto& r : records) {
      if (!ToString(r.type).starts_with(family)) continue;
      ++seen;
      for (ThemePool t : themes) EXPECT_GT(r.Score(t), 0) << ToString(r.type) << " for " << ToString(t);
    }
    // If a renamed family matched no record, the loop would check nothing and pass; this makes
    // that case fail.
    EXPECT_GT(seen, 0) << family;
  };
  check(shirts.Records(), "Swim", {ThemePool::Beach, ThemePool::Summer});
  check(skirts.Records(), "Swim", {ThemePool::Beach, ThemePool::Summer});
  check(shirts.Records(), "Coat", {ThemePool::Holiday});
  // Counts the types whose name starts with "Shirt" and that score at least 3 for School. Other
  // families in the same table, such as "Coat", do not count.
  int schoolShirts = 0;
  for (const auto& r : shirts.Records())
    schoolShirts += ToString(r.type).starts_with("Shirt") && r.Score(ThemePool::School) >= 3;
  EXPECT_GE(schoolShirts, 12);
}

TEST(PackagedContent, TheFirstLevelsPinnedHairIsOnItsShelf) {
  const auto themes = PackagedThemes();
  ASSERT_FALSE(themes.empty());
  const auto hairs = Packaged<ItemType::Hair>();
  const HairData* hair15 = hairs.Find(HairType::Hair15);
  ASSERT_NE(hair15, nullptr);
  EXPECT_EQ(hair15->currency, Currency::FREE);
  // Uses the first entry of the theme table, so reordering that table changes which theme Hair15
  // must score for.
  EXPECT_TRUE(OnShelfForNewPlayer(*hair15, themes.front().data.theme, 0));
}

TEST(PackagedContent, EveryThemeHasAnItemOfferAndSomeItemsStayOffTheShelves) {
  int offShelf = 0;
  bool offShelfAdsBag = false;
  std::set<ThemePool> offered;
  // The item offer's categories, and its candidates: ad items scoring 5 or more, on sale except bags.
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    constexpr bool accessory = C == ItemType::Hat || C == ItemType::Shoe || C == ItemType::Hair ||
                               C == ItemType::Bag || C == ItemType::Wing || C == ItemType::Glass ||
                               C == ItemType::Neck;
    const auto catalogue = Packaged<C>();
    for (const auto& r : catalogue.Records()) {
      // Counted before the filter below, so off-sale items of all categories are included and not
      // just accessories.
      offShelf += r.price == -1;
      offShelfAdsBag = offShelfAdsBag || (C == ItemType::Bag && r.price == -1 && r.currency == Currency::ADS);
      // Drops anything that is not an accessory paid for with ads, and then off-sale items other
      // than bags. An ads hat priced -1 is skipped, while an ads bag priced -1 stays a candidate.
      if (!accessory || r.currency != Currency::ADS || (r.price == -1 && C != ItemType::Bag)) continue;
      for (const auto& theme : EnumEntries<ThemePool>())
        if (r.Score(theme.value) >= 5) offered.insert(theme.value);
    }
  });
  // The set holds each theme once, so its size reaches the number of themes only when each one has
  // at least one candidate.
  EXPECT_EQ(offered.size(), EnumCount<ThemePool>());
  EXPECT_GT(offShelf, 0);
  EXPECT_TRUE(offShelfAdsBag);
}

TEST(PackagedContent, TheStyleTableHoldsWhatTheLobbyExpects) {
  const auto styles = PackagedStyles();
  ASSERT_FALSE(styles.empty());
  // Returns a pointer into styles, so it is valid only while that vector is left unchanged. With a
  // repeated id the first entry wins; with an unknown id the result is null.
  auto byId = [&](int id) -> const StyleEntry* {
    for (const auto& s : styles)
      if (s.data.styleId == id) return &s;
    return nullptr;
  };
  const StyleEntry* base = byId(0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->data.type, StyleType::OutfitPack);
  EXPECT_EQ(base->data.currency, Currency::FREE);

  std::vector<int> special;
  for (const auto& s : styles)
    if (s.data.currency == Currency::SPECIALEVENT) special.push_back(s.data.styleId);
  // Compares the whole list in table order, so a missing, additional or reordered special event
  // style fails.
  EXPECT_EQ(special, (std::vector<int>{120, 121, 122, 123}));

  // The star ladder: thresholds from the stylish screen's list, in table order, titles where the
  // player's title changes, with the player's title texts.
  const std::set<int> thresholds = {5,   30,  50,  75,  100, 125, 150, 175,
                                    200, 225, 250, 275, 325, 375, 450, 500};
  const std::map<int, std::string> titles = {{5, "AMATEUR"}, {50, "STYLISH"}, {100, "ICON"},
                                             {175, "IDOL"},  {275, "STAR"},   {500, "QUEEN"}};
  // last starts at 0 and each threshold must exceed the one before, so the first must be positive
  // and no two ladder styles may share a threshold.
  int last = 0, packs = 0, effects = 0;
  for (const auto& s : styles) {
    if (s.data.currency != Currency::Event) continue;
    SCOPED_TRACE("style " + std::to_string(s.data.styleId));
    EXPECT_TRUE(thresholds.count(s.data.starRequired));
    EXPECT_GT(s.data.starRequired, last);
    last = s.data.starRequired;
    auto title = titles.find(s.data.starRequired);
    // Holds in both directions: at 50 stars the style must be a title, here "STYLISH", and at 30
    // stars it must not be one.
    EXPECT_EQ(s.data.type == StyleType::Title, title != titles.end());
    if (title != titles.end()) {
      EXPECT_EQ(s.data.titTxt, title->second);
    }
    packs += s.data.type == StyleType::OutfitPack;
    effects += s.data.type == StyleType::Effect;
  }
  EXPECT_GT(packs, 0);
  EXPECT_GT(effects, 0);

  bool adsPack = false, adsEffect = false;
  for (const auto& s : styles) {
    SCOPED_TRACE("style " + std::to_string(s.data.styleId));
    adsPack = adsPack || (s.data.currency == Currency::ADS && s.data.type == StyleType::OutfitPack);
    adsEffect = adsEffect || (s.data.currency == Currency::ADS && s.data.type == StyleType::Effect);
    // Titles are exempt from the icon, name and effect checks below. The two ads flags are set
    // before this line but look only for outfit packs and effects, so the skip does not affect
    // them.
    if (s.data.type == StyleType::Title) continue;
    EXPECT_NE(s.data.icon, nullptr);
    EXPECT_FALSE(s.data.name.empty());
    // An effect must have a key, and a style of any other kind that gets this far must not have
    // one.
    EXPECT_EQ(s.data.type == StyleType::Effect, !s.effectKey.empty());
    if (s.data.type == StyleType::OutfitPack) {
      EXPECT_LT(s.data.skinColorCode, 4);
    }
  }
  EXPECT_TRUE(adsPack);
  EXPECT_TRUE(adsEffect);

  // One achievement outfit per theme, named by the theme table.
  const auto themes = PackagedThemes();
  std::set<int> achievements;
  for (const auto& t : themes) {
    const StyleEntry* s = byId(t.achievementStyle);
    ASSERT_NE(s, nullptr) << ToString(t.data.theme);
    EXPECT_EQ(s->data.type, StyleType::OutfitPack);
    EXPECT_EQ(s->data.currency, Currency::ACHIEVEMENT);
    achievements.insert(t.achievementStyle);
  }
  // Two themes that named the same style would leave the set smaller than the number of themes.
  EXPECT_EQ(achievements.size(), EnumCount<ThemePool>());
  int achievementStyles = 0;
  for (const auto& s : styles) achievementStyles += s.data.currency == Currency::ACHIEVEMENT;
  // Together with the checks above, this rules out an achievement style that no theme names: there
  // are exactly as many of them as themes, and each theme already has its own.
  EXPECT_EQ(achievementStyles, static_cast<int>(EnumCount<ThemePool>()));
}

}  // namespace
