/*
 * Updates item catalogues from JSON tables and checks catalogues, the store layout and stage maps,
 * all behind one command line. RunImportTool reads the arguments, settles on one mode and returns
 * its exit code. An import goes through ImportTables, which loads the tables and catalogues into a
 * DataConvert, converts in memory through ImportRows, and writes files only once loading and
 * conversion have raised no problem. The DataConvert does not hold the catalogues itself: its
 * slots point into an array local to ImportTables. The check modes only read; they print what they
 * find and go on, so one run shows as many problems as it can.
 */
#include "import/Import.h"

#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <tuple>

#include "catalogue/CatalogueJson.h"
#include "catalogue/RecordReader.h"
#include "catalogue/StageMapCheck.h"
#include "engine/Json.h"
#include "world/StoreLayout.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The table members of the eight scores, in the order the import writes them.
struct ScoreColumn {
  ThemePool theme;
  std::string_view member;
  // A pointer to member lets the one table drive both the parsing of a row and the copying of its
  // scores, so a score added here reaches both.
  int ItemJSON::*field;
};
// The order is significant: ImportRows fills mappingList by position in this array, so moving an
// entry changes the order of the scores in each record it updates.
constexpr ScoreColumn kScoreColumns[] = {
    {ThemePool::Modern, "Modern", &ItemJSON::Modern},
    {ThemePool::Ancient, "Ancient", &ItemJSON::Ancient},
    {ThemePool::School, "school", &ItemJSON::school},
    {ThemePool::Universe, "universe", &ItemJSON::universe},
    {ThemePool::Summer, "summer", &ItemJSON::summer},
    {ThemePool::Sport, "Sport", &ItemJSON::Sport},
    {ThemePool::Holiday, "Holiday", &ItemJSON::Holiday},
    {ThemePool::Beach, "Beach", &ItemJSON::Beach},
};

// The index counts from 0 and the text from 1, so index 0 gives "row 1". The name follows in
// parentheses only when a row is passed and its name is not empty.
std::string RowPlace(std::size_t index, const ItemJSON* row) {
  std::string place = "row " + std::to_string(index + 1);
  if (row && !row->name.empty()) place += " (" + RecordReader::QuoteText(row->name) + ")";
  return place;
}

}  // namespace

// All or nothing: the rows come back only if parsing added no error. Bad rows do not stop the
// loop, so the caller gets the problems of the whole table in one go.
std::optional<std::vector<ItemJSON>> ParseItemTable(std::string_view text, std::vector<std::string>& errors) {
  std::string reason;
  auto doc = engine::ParseJson(text, &reason);
  if (!doc) {
    errors.push_back("not JSON: " + reason);
    return std::nullopt;
  }
  if (!doc->is_array()) {
    errors.push_back("an item table is a list of rows, not " + std::string(doc->type_name()));
    return std::nullopt;
  }
  // The caller's vector may already hold errors, so success is judged by growth: with 2 on entry
  // and 2 at the end, the rows are still returned.
  const std::size_t before = errors.size();
  std::vector<ItemJSON> rows;
  for (std::size_t i = 0; i < doc->size(); ++i) {
    const json& object = (*doc)[i];
    ItemJSON row;
    // No name has been read yet, so the reader starts with the bare row number as its place.
    RecordReader r(object, RowPlace(i, nullptr), errors);
    if (!object.is_object()) {
      r.Problem("a row must be an object, not " + RecordReader::QuoteJson(object));
      continue;
    }
    // The name is read first so that problems in the later fields can be reported under a place
    // that includes it.
    if (r.String("name", row.name)) r.Rename(RowPlace(i, &row));
    r.String("currency", row.currency);
    r.Int("cost", row.cost);
    for (const ScoreColumn& column : kScoreColumns) r.Int(column.member, row.*column.field);
    // A row with a bad field may be added here too; the size test below then discards the entire
    // list.
    rows.push_back(std::move(row));
  }
  if (errors.size() != before) return std::nullopt;
  return rows;
}

// Every row is compared with every record by the text of the record's type. The scan does not stop
// at a match, so records that share a type are all updated, and when two rows carry the same name
// the later one wins.
template <ItemType C>
ImportSummary ImportRows(const std::vector<ItemJSON>& rows, ScriptableCatalogue<C>& catalogue) {
  ImportSummary summary;
  summary.rows = rows.size();
  // Holds record indices, not a tally, so repeats count once: for three rows A, A and X, with one
  // record of type A and none of type X, the summary has 3 rows, 1 record updated and 1 unmatched
  // row.
  std::set<std::size_t> updated;
  auto& records = catalogue.Records();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ItemJSON& row = rows[i];
    // Stays empty when the text is no currency name. That does not reject the row: its records
    // become FREE but still take their price from cost.
    auto currency = EnumFromString<Currency>(row.currency);
    bool matched = false;
    for (std::size_t k = 0; k < records.size(); ++k) {
      ItemData<C>& record = records[k];
      if (ToString(record.type) != row.name) continue;
      matched = true;
      updated.insert(k);
      record.currency = currency.value_or(Currency::FREE);
      record.price = row.cost;
      // Old scores are dropped first, so importing again leaves one entry per column instead of
      // adding to the list.
      record.mappingList.clear();
      // Entries are made with score 0 and filled by the next loop, which relies on entry m
      // belonging to column m.
      for (const ScoreColumn& column : kScoreColumns) record.mappingList.emplace_back(column.theme, 0);
      for (std::size_t m = 0; m < std::size(kScoreColumns); ++m)
        record.mappingList[m].score = row.*kScoreColumns[m].field;
    }
    if (!matched) summary.unmatchedRows.push_back(row.name);
    // The currency note is only for rows that changed a record; an unmatched row is listed by name
    // and nothing more.
    if (matched && !currency)
      summary.notes.push_back(RowPlace(i, &row) + ": currency " + RecordReader::QuoteText(row.currency) +
                              " is no currency name; the item is FREE");
  }
  summary.recordsUpdated = updated.size();
  return summary;
}

// Failures are added to problems, prefixed with the category's table, and give nullopt. The
// catalogue is untouched in that case, because the table is fully parsed before ImportRows starts.
template <ItemType C>
std::optional<ImportSummary> DataConvert::Import(const std::string& text, ScriptableCatalogue<C>* catalogue) {
  const std::string what = std::string(NamesOf(C).folder) + " table";
  if (!catalogue) {
    problems.push_back(what + ": no catalogue to import into");
    return std::nullopt;
  }
  // Collected apart from problems so that each message can be given the table prefix.
  std::vector<std::string> errors;
  auto rows = ParseItemTable(text, errors);
  if (!rows) {
    for (const std::string& e : errors) problems.push_back(what + ": " + e);
    return std::nullopt;
  }
  // An empty list is valid: it gives a summary of zeros and leaves the records as they are.
  if (rows->empty()) return ImportSummary{};
  return ImportRows<C>(*rows, *catalogue);
}

// This function and the ten after it each tie a category to its own text and catalogue slot. Both
// must be set beforehand; a null catalogue is recorded as a problem.
std::optional<ImportSummary> DataConvert::ImportBagData() {
  return Import<ItemType::Bag>(jsonBagTxt, scrBag);
}
std::optional<ImportSummary> DataConvert::ImportHatData() {
  return Import<ItemType::Hat>(jsonHatTxt, scrHat);
}
std::optional<ImportSummary> DataConvert::ImportSkirtData() {
  return Import<ItemType::Skirt>(jsonSkirtTxt, scrSkirt);
}
std::optional<ImportSummary> DataConvert::ImportShirtData() {
  return Import<ItemType::Shirt>(jsonShirtTxt, scrShirt);
}
std::optional<ImportSummary> DataConvert::ImportDressData() {
  return Import<ItemType::FullDress>(jsonDressTxt, scrDress);
}
std::optional<ImportSummary> DataConvert::ImportWingData() {
  return Import<ItemType::Wing>(jsonWingTxt, scrWing);
}
std::optional<ImportSummary> DataConvert::ImportHairData() {
  return Import<ItemType::Hair>(jsonHairTxt, scrHair);
}
std::optional<ImportSummary> DataConvert::ImportNeckData() {
  return Import<ItemType::Neck>(jsonNeckTxt, scrNeck);
}
std::optional<ImportSummary> DataConvert::ImportGlassData() {
  return Import<ItemType::Glass>(jsonGlassTxt, scrGlass);
}
std::optional<ImportSummary> DataConvert::ImportShoeData() {
  return Import<ItemType::Shoe>(jsonShoeTxt, scrShoe);
}
std::optional<ImportSummary> DataConvert::ImportEmoData() {
  return Import<ItemType::Emotion>(jsonEmoTxt, scrEmo);
}

// The branch is picked at compile time, and Neck is the final else. A category added without a
// branch here would still compile and would import the Neck table in its place.
template <ItemType C>
std::optional<ImportSummary> DataConvert::Import() {
  if constexpr (C == ItemType::Hat)
    return ImportHatData();
  else if constexpr (C == ItemType::Skirt)
    return ImportSkirtData();
  else if constexpr (C == ItemType::Shirt)
    return ImportShirtData();
  else if constexpr (C == ItemType::Shoe)
    return ImportShoeData();
  else if constexpr (C == ItemType::Emotion)
    return ImportEmoData();
  else if constexpr (C == ItemType::Hair)
    return ImportHairData();
  else if constexpr (C == ItemType::FullDress)
    return ImportDressData();
  else if constexpr (C == ItemType::Glass)
    return ImportGlassData();
  else if constexpr (C == ItemType::Bag)
    return ImportBagData();
  else if constexpr (C == ItemType::Wing)
    return ImportWingData();
  else
    return ImportNeckData();
}

namespace {

// The text and catalogue slots of category C in a DataConvert.
template <ItemType C>
auto Slots(DataConvert& convert) {
  // std::tie yields references, so assigning to the unpacked pair writes straight into the
  // DataConvert. The pairs must agree with those used by the Import...Data functions.
  if constexpr (C == ItemType::Hat)
    return std::tie(convert.jsonHatTxt, convert.scrHat);
  else if constexpr (C == ItemType::Skirt)
    return std::tie(convert.jsonSkirtTxt, convert.scrSkirt);
  else if constexpr (C == ItemType::Shirt)
    return std::tie(convert.jsonShirtTxt, convert.scrShirt);
  else if constexpr (C == ItemType::Shoe)
    return std::tie(convert.jsonShoeTxt, convert.scrShoe);
  else if constexpr (C == ItemType::Emotion)
    return std::tie(convert.jsonEmoTxt, convert.scrEmo);
  else if constexpr (C == ItemType::Hair)
    return std::tie(convert.jsonHairTxt, convert.scrHair);
  else if constexpr (C == ItemType::FullDress)
    return std::tie(convert.jsonDressTxt, convert.scrDress);
  else if constexpr (C == ItemType::Glass)
    return std::tie(convert.jsonGlassTxt, convert.scrGlass);
  else if constexpr (C == ItemType::Bag)
    return std::tie(convert.jsonBagTxt, convert.scrBag);
  else if constexpr (C == ItemType::Wing)
    return std::tie(convert.jsonWingTxt, convert.scrWing);
  else
    return std::tie(convert.jsonNeckTxt, convert.scrNeck);
}

// The suffix goes between folder name and extension: folder "hats" gives "hats.json", and with
// "_icons" it gives "hats_icons.json".
std::string FileName(ItemType category, std::string_view suffix = {}) {
  return std::string(NamesOf(category).folder) + std::string(suffix) + ".json";
}

}  // namespace

// Works in three passes over the categories: load, convert, write. A problem in either of the
// first two ends the run with 1 before any file is written; warnings do not.
int ImportTables(const fs::path& tablesDir, const fs::path& cataloguesDir, std::ostream& out,
                 std::ostream& err) {
  DataConvert convert;
  // Indexed by the numeric value of the category. The slots in convert point into these elements,
  // so the array must stay alive and its elements unreplaced until conversion is over.
  AnyCatalogue catalogues[EnumCount<ItemType>()];
  // The catalogue texts as read, kept so that the write pass can tell whether anything changed.
  std::string originals[EnumCount<ItemType>()];
  int problems = 0;
  auto report = [&](const fs::path& file, const std::string& what) {
    err << file.string() << ": " << what << "\n";
    ++problems;
  };

  // A return inside this lambda ends only the current category; the others are still loaded and
  // their problems reported.
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    const int index = static_cast<int>(C);
    const fs::path tablePath = tablesDir / FileName(C);
    const fs::path cataloguePath = cataloguesDir / FileName(C);
    auto [text, slot] = Slots<C>(convert);
    std::string error;
    // An unreadable table is reported without returning, so that problems in the catalogue of the
    // same category show up in the same run.
    if (auto bytes = engine::ReadFile(tablePath, &error))
      text = std::move(*bytes);
    else
      report(tablePath, error);
    auto catalogueText = engine::ReadFile(cataloguePath, &error);
    if (!catalogueText) return report(cataloguePath, error);
    std::vector<std::string> errors;
    auto catalogue = ParseCatalogue<C>(*catalogueText, errors);
    for (const std::string& e : errors) report(cataloguePath, e);
    if (!catalogue) return;
    originals[index] = std::move(*catalogueText);
    catalogues[index] = std::move(*catalogue);
    // Taken after the move, so it points at the catalogue in the array, which is the one written
    // out later, and not at the local about to go away.
    slot = &std::get<ScriptableCatalogue<C>>(catalogues[index]);
  });
  if (problems > 0) {
    err << "runway-import: nothing was written (" << problems << " problems)\n";
    return 1;
  }

  std::map<ItemType, ImportSummary> summaries;
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    // A conversion that gives no summary has left at least one entry in convert.problems, so the
    // run stops below before the missing summary is looked up.
    if (auto summary = convert.Import<C>()) summaries[C] = std::move(*summary);
  });
  for (const std::string& p : convert.problems) {
    err << p << "\n";
    ++problems;
  }
  if (problems > 0) {
    err << "runway-import: nothing was written (" << problems << " problems)\n";
    return 1;
  }

  int status = 0;
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    const int index = static_cast<int>(C);
    const ImportSummary& summary = summaries[C];
    const fs::path tablePath = tablesDir / FileName(C);
    for (const std::string& note : summary.notes) err << tablePath.string() << ": warning: " << note << "\n";
    for (const std::string& name : summary.unmatchedRows)
      err << tablePath.string() << ": warning: no " << NamesOf(C).record << " of type "
          << RecordReader::QuoteText(name) << "; the row is ignored\n";
    const std::string text = WriteCatalogue<C>(std::get<ScriptableCatalogue<C>>(catalogues[index]));
    const fs::path cataloguePath = cataloguesDir / FileName(C);
    // Compares the whole text, not the records. A file laid out differently from what
    // WriteCatalogue produces is therefore rewritten even if no value changed, while an identical
    // one is left alone.
    bool changed = text != originals[index];
    std::string error;
    if (changed && !engine::WriteFileAtomically(cataloguePath, text, &error)) {
      err << error << "\n";
      // A failed write skips the summary line and makes the exit code 1, but the remaining
      // categories are still written and earlier ones are not rolled back.
      status = 1;
      return;
    }
    out << ToString(C) << ": " << summary.rows << " rows, " << summary.recordsUpdated << " of "
        << std::get<ScriptableCatalogue<C>>(catalogues[index]).Records().size() << " records updated"
        << (changed ? "" : ", unchanged") << "\n";
  });
  return status;
}

namespace {

// The file a key names under the content root, trying the extensions the game loads it with.
bool KeyNamesFile(const fs::path& root, const std::string& key,
                  std::initializer_list<std::string_view> extensions) {
  // With an error_code the file tests do not throw; a path that cannot be examined counts as no
  // file.
  std::error_code ec;
  // The key is tried as it stands before any extension: "a/b" with ".json" tests "a/b", then
  // "a/b.json".
  if (fs::is_regular_file(root / key, ec)) return true;
  for (std::string_view ext : extensions)
    if (fs::is_regular_file(root / (key + std::string(ext)), ec)) return true;
  return false;
}

// Where an itemId was first seen, so that a later duplicate can name the record it clashes with.
struct IdOwner {
  std::string file;
  std::string record;
};

}  // namespace

int CheckCatalogues(const fs::path& contentRoot, const CheckOptions& options, std::ostream& out,
                    std::ostream& err) {
  int problems = 0;
  // Declared outside the category loop because an itemId must be unique across all categories, not
  // just within one.
  std::map<int, IdOwner> ids;

  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    using TypeEnum = TypeEnumOf<C>;
    const CategoryNames& names = NamesOf(C);
    const std::string file = "catalogues/" + FileName(C);
    auto report = [&](const std::string& which, const std::string& what) {
      err << which << ": " << what << "\n";
      ++problems;
    };
    const std::string enumName = std::string(ToString(C)) + "Type";

    std::string error;
    auto text = engine::ReadFile(contentRoot / file, &error);
    if (!text) {
      // No return here, so the icon catalogue of this category is checked even when its item
      // catalogue cannot be read.
      report(file, error);
    } else {
      std::vector<std::string> errors;
      auto catalogue = ParseCatalogue<C>(*text, errors);
      for (const std::string& e : errors) report(file, e);
      if (catalogue) {
        const auto& records = catalogue->Records();
        out << ToString(C) << " " << records.size() << "\n";
        // The emptiness test guards front(). A catalogue with no records is caught by the next
        // loop, which reports each type without a record, None included.
        if (!records.empty() && records.front().type != TypeEnum::None)
          report(file, std::string(names.list) + "[0] is " + std::string(ToString(records.front().type)) +
                           "; the None record must stand first");
        for (const auto& member : EnumEntries<TypeEnum>())
          if (!catalogue->Find(member.value))
            report(file, enumName + " " + std::string(member.name) + " has no record");
        for (std::size_t i = 0; i < records.size(); ++i) {
          const ItemData<C>& r = records[i];
          const std::string place =
              std::string(names.list) + "[" + std::to_string(i) + "] (" + std::string(ToString(r.type)) + ")";
          // Compiled only for categories that have type groups. Groups count from 1, so 0 is
          // reported, except on the None record, which is exempt.
          if constexpr (HasTypeGroup(C)) {
            if (r.type != TypeEnum::None && (r.typeGroup < 1 || r.typeGroup > TypeGroupCount(C)))
              report(file, place + ": typeGroup " + std::to_string(r.typeGroup) + " is no shelf group of " +
                               std::string(ToString(C)) + " (1 to " + std::to_string(TypeGroupCount(C)) +
                               ")");
          }
          // try_emplace keeps the existing owner, so with the same id in three records the second
          // and third are both reported against the first.
          if (auto [it, added] = ids.try_emplace(r.itemId, IdOwner{file, place}); !added)
            report(file, place + ": itemId " + std::to_string(r.itemId) + " is also that of " +
                             it->second.record + " in " + it->second.file);
          // Both keys of each record must lead to a file; the pairs carry pointers, so the keys
          // are not copied.
          if (options.files) {
            for (const auto& [member, key] :
                 {std::pair{"afDeco", &r.afDeco.key}, std::pair{"afItem", &r.afItem.key}})
              if (!KeyNamesFile(contentRoot, *key, {".json"}))
                report(file, place + ": " + member + " " + RecordReader::QuoteText(*key) +
                                 " names no file under " + contentRoot.string());
          }
        }
      }
    }

    const std::string iconFile = "catalogues/" + FileName(C, "_icons");
    auto iconText = engine::ReadFile(contentRoot / iconFile, &error);
    if (!iconText) return report(iconFile, error);
    std::vector<std::string> errors;
    auto icons = ParseIconCatalogue<C>(*iconText, errors);
    for (const std::string& e : errors) report(iconFile, e);
    if (!icons) return;
    // Unlike the record check above, None needs no icon.
    for (const auto& member : EnumEntries<TypeEnum>())
      if (member.value != TypeEnum::None && !icons->Find(member.value))
        report(iconFile, enumName + " " + std::string(member.name) + " has no icon");
    if (options.files)
      for (std::size_t i = 0; i < icons->Records().size(); ++i) {
        const IconData<C>& icon = icons->Records()[i];
        if (!KeyNamesFile(contentRoot, icon.icon, {".png"}))
          report(iconFile, std::string(names.iconList) + "[" + std::to_string(i) + "] (" +
                               std::string(ToString(icon.type)) + "): icon " +
                               RecordReader::QuoteText(icon.icon) + " names no file under " +
                               contentRoot.string());
      }
  });

  if (problems > 0) {
    err << "runway-import: " << problems << (problems == 1 ? " problem" : " problems") << " in "
        << (contentRoot / "catalogues").string() << "\n";
    return 1;
  }
  return 0;
}

namespace {

constexpr std::string_view kUsage =
    "usage: runway-import --tables DIR --catalogues DIR\n"
    "       runway-import --check DIR [--no-templates]\n"
    "       runway-import --check-store DIR\n"
    "\n"
    "  --tables DIR      the item tables, DIR/<category>.json (hats.json, skirts.json, ...)\n"
    "  --catalogues DIR  the catalogues to update from them, written back in place\n"
    "  --check DIR       check the catalogues and icon catalogues under the content folder DIR\n"
    "  --no-templates    with --check: do not require the template and picture files that keys name\n"
    "  --check-store DIR check the store layout DIR/scenes/store.json\n"
    "  --check-maps DIR  check the five stage maps DIR/maps/*.json\n";

}  // namespace

// Returns 1 if the layout cannot be loaded or CheckStoreLayout finds a problem. The counts are
// printed before that check, so they appear for a faulty layout too.
int CheckStore(const fs::path& contentRoot, std::ostream& out, std::ostream& err) {
  std::vector<std::string> errors;
  auto layout = LoadStoreLayout(contentRoot / "scenes" / "store.json", errors);
  for (const std::string& e : errors) err << e << "\n";
  if (!layout) return 1;
  int shelves = 0, desks = 0, capsules = 0;
  // The lambda receives itself as an argument because it cannot use its own name in its
  // initialiser. The explicit void is needed as well: the return type could not be deduced while
  // the body calls itself.
  auto count = [&](auto&& self, const std::vector<LayoutNode>& nodes) -> void {
    for (const LayoutNode& n : nodes) {
      // Each comparison adds 0 or 1, and children are visited whatever the role of their parent,
      // so nested nodes count at any depth.
      shelves += n.role == "shelf";
      desks += n.role == "hairSalon";
      capsules += n.role == "skinSalon";
      self(self, n.children);
    }
  };
  count(count, layout->objects);
  out << "Store " << shelves << " shelves, " << desks << " hair desks, " << capsules << " skin capsules\n";
  const auto problems = CheckStoreLayout(*layout);
  for (const std::string& p : problems) err << "scenes/store.json: " << p << "\n";
  return problems.empty() ? 0 : 1;
}

// The maps are checked independently: a file that is unreadable or fails to decode makes the
// result 1, and the loop moves on to the next.
int CheckMaps(const fs::path& contentRoot, std::ostream& out, std::ostream& err) {
  const std::pair<const char*, StageMapId> maps[] = {{"beach", StageMapId::Beach},
                                                     {"city", StageMapId::City},
                                                     {"classroom", StageMapId::Classroom},
                                                     {"dreamworld", StageMapId::DreamWorld},
                                                     {"noel", StageMapId::Noel}};
  bool ok = true;
  for (const auto& [name, id] : maps) {
    const std::string file = std::string("maps/") + name + ".json";
    auto text = engine::ReadFile(contentRoot / file);
    if (!text) {
      err << file << ": cannot be read\n";
      ok = false;
      continue;
    }
    // Declared before the try block so that the decoded map is still in scope for the census and
    // checks after it.
    std::shared_ptr<StageMapDescription> map;
    try {
      map = DecodeStageMap(*text);
    } catch (const std::exception& e) {
      err << file << ": " << e.what() << "\n";
      ok = false;
      continue;
    }
    const StageMapCensus census = CountStageMap(map->parts);
    int parts = 0;
    // Movers are left out of the sum and printed separately: 5 parts under other roles plus 2
    // movers read as "5 parts, 2 moving".
    for (const auto& [role, n] : census.roles) parts += role == "mover" ? 0 : n;
    // at() throws for an absent role, so count() is asked first and a map without movers prints 0.
    out << "Stage map " << name << ": " << parts << " parts, " << (census.roles.count("mover") ? census.roles.at("mover") : 0) << " moving\n";
    for (const std::string& problem : CheckStageMap(*map, id)) {
      err << file << ": " << problem << "\n";
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

// Returns 2 for a usage error; otherwise 0 for success or help, and 1 when the chosen mode fails.
// All arguments are read before a mode starts, so their order does not matter, except that help or
// an error ends the reading at once.
int RunImportTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Optionals keep an option that was not given apart from one given with an empty value.
  std::optional<std::string> tables, catalogues, check, checkStore, checkMaps;
  bool noTemplates = false;
  auto usage = [&](const std::string& why) {
    err << "runway-import: " << why << "\n" << kUsage;
    return 2;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    }
    if (arg == "--no-templates") {
      noTemplates = true;
      continue;
    }
    // Options that take a folder share the steps below through a pointer to their variable; null
    // means the argument is unknown.
    std::optional<std::string>* slot = arg == "--tables"       ? &tables
                                       : arg == "--catalogues" ? &catalogues
                                       : arg == "--check"      ? &check
                                       : arg == "--check-store" ? &checkStore
                                       : arg == "--check-maps" ? &checkMaps
                                                               : nullptr;
    if (!slot) return usage("unknown argument " + RecordReader::QuoteText(arg));
    // Checked before the index moves on, so the read of the next argument stays in range. That
    // argument is taken as it stands, even if it looks like an option.
    if (i + 1 >= args.size()) return usage(arg + " needs a folder");
    if (*slot) return usage(arg + " given twice");
    *slot = args[++i];
  }
  // The modes are tested in a fixed order, each rejecting the options that would conflict with it.
  // A later test need not mention an earlier mode, since that one has already returned.
  if (checkMaps) {
    if (tables || catalogues || check || checkStore || noTemplates) return usage("--check-maps goes alone");
    return CheckMaps(*checkMaps, out, err);
  }
  if (checkStore) {
    if (tables || catalogues || check || noTemplates) return usage("--check-store goes alone");
    return CheckStore(*checkStore, out, err);
  }
  if (check) {
    if (tables || catalogues) return usage("--check goes alone, without --tables or --catalogues");
    return CheckCatalogues(*check, CheckOptions{.files = !noTemplates}, out, err);
  }
  // Reached only without --check, where the flag would have no effect.
  if (noTemplates) return usage("--no-templates goes with --check");
  if (!tables || !catalogues) return usage("give --tables and --catalogues, or --check");
  return ImportTables(*tables, *catalogues, out, err);
}

// The templates are defined in this source file, so other sources can link to them only if each
// category is instantiated explicitly. The trailing dots absorb further arguments that the
// category list may pass.
#define RUNWAY_IMPORT_INSTANCES_(Category, ...)                                                    \
  template ImportSummary ImportRows<ItemType::Category>(const std::vector<ItemJSON>&,              \
                                                        ScriptableCatalogue<ItemType::Category>&); \
  template std::optional<ImportSummary> DataConvert::Import<ItemType::Category>();
RUNWAY_ITEM_CATEGORIES(RUNWAY_IMPORT_INSTANCES_)
#undef RUNWAY_IMPORT_INSTANCES_
