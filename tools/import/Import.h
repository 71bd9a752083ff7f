// runway-import: copies currency, price and theme scores from the authors' item tables into the
// catalogues, and checks the packaged catalogues before they ship.
//
//   runway-import --tables content/tables --catalogues content/catalogues
//   runway-import --check content [--no-templates]
//   runway-import --check-store content, runway-import --check-maps content
//
// An item table (one per category, <folder>.json: hats.json, skirts.json, ...) is a JSON array of rows
// {"name": "Hat1", "currency": "COIN", "cost": 150, "Modern": 2, "school": 0, "universe": 0,
//  "Ancient": 1, "summer": 3, "Sport": 0, "Holiday": 0, "Beach": 4}; members the sheet adds besides
// these are ignored. A row's name is the item's type name; rows that name no record are ignored, and
// of several rows naming one type the last wins. A currency that is not spelt exactly as a Currency
// member gives FREE. itemId, typeGroup and the template keys are the catalogue's own and never change.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Catalogues.h"

struct ItemJSON {
  std::string name;
  std::string currency;
  int cost = 0;
  int Modern = 0;
  int school = 0;
  int universe = 0;
  int Ancient = 0;
  int summer = 0;
  int Sport = 0;
  int Holiday = 0;
  int Beach = 0;
};

// A row that is not an object or lacks one of the eleven members (or holds one of another kind)
// refuses the whole table, so that a broken export never half-updates a catalogue.
std::optional<std::vector<ItemJSON>> ParseItemTable(std::string_view text, std::vector<std::string>& errors);

struct ImportSummary {
  std::size_t rows = 0;
  std::size_t recordsUpdated = 0;          // records that at least one row matched
  std::vector<std::string> unmatchedRows;  // names of rows without a record, in row order
  std::vector<std::string> notes;          // currencies that fell back to FREE
};

// Copies every row into the records of its type: currency, price = cost, and mappingList emptied and
// refilled with one entry per theme in the order Modern, Ancient, School, Universe, Summer, Sport,
// Holiday, Beach. mappingDict is not rebuilt; the game's Init does that.
template <ItemType C>
ImportSummary ImportRows(const std::vector<ItemJSON>& rows, ScriptableCatalogue<C>& catalogue);

// The import operations, one per category: each parses its category's JSON text into rows and
// imports them into the catalogue it points at. A text without rows changes nothing. A text that is
// no item table, or a missing catalogue, adds to `problems` and changes nothing; the result is then
// empty.
class DataConvert {
 public:
  std::string jsonBagTxt, jsonHatTxt, jsonSkirtTxt, jsonShirtTxt, jsonDressTxt, jsonWingTxt, jsonHairTxt,
      jsonNeckTxt, jsonGlassTxt, jsonShoeTxt, jsonEmoTxt;
  ScriptableBag* scrBag = nullptr;
  ScriptableHat* scrHat = nullptr;
  ScriptableSkirt* scrSkirt = nullptr;
  ScriptableShirt* scrShirt = nullptr;
  ScriptableDress* scrDress = nullptr;
  ScriptableWing* scrWing = nullptr;
  ScriptableHair* scrHair = nullptr;
  ScriptableNeck* scrNeck = nullptr;
  ScriptableGlass* scrGlass = nullptr;
  ScriptableShoe* scrShoe = nullptr;
  ScriptableEmotion* scrEmo = nullptr;

  std::vector<std::string> problems;

  std::optional<ImportSummary> ImportBagData();
  std::optional<ImportSummary> ImportHatData();
  std::optional<ImportSummary> ImportSkirtData();
  std::optional<ImportSummary> ImportShirtData();
  std::optional<ImportSummary> ImportDressData();
  std::optional<ImportSummary> ImportWingData();
  std::optional<ImportSummary> ImportHairData();
  std::optional<ImportSummary> ImportNeckData();
  std::optional<ImportSummary> ImportGlassData();
  std::optional<ImportSummary> ImportShoeData();
  std::optional<ImportSummary> ImportEmoData();

  // The operation of category C, for callers that go through all eleven.
  template <ItemType C>
  std::optional<ImportSummary> Import();

 private:
  template <ItemType C>
  std::optional<ImportSummary> Import(const std::string& text, ScriptableCatalogue<C>* catalogue);
};

// Reads the eleven tables and catalogues, imports, and writes the catalogues back crash-safely. Writes
// nothing unless every file read and parsed. Returns the exit status (0 or 1).
int ImportTables(const std::filesystem::path& tablesDir, const std::filesystem::path& cataloguesDir,
                 std::ostream& out, std::ostream& err);

struct CheckOptions {
  // Require the files that template and icon keys name. Off while those files are not made yet.
  bool files = true;
};

// Checks the catalogues and icon catalogues under contentRoot/catalogues; prints "<Category> <records>"
// per catalogue that parses and one line per problem. Returns the exit status (0 or 1).
int CheckCatalogues(const std::filesystem::path& contentRoot, const CheckOptions& options, std::ostream& out,
                    std::ostream& err);

// Checks the store layout under contentRoot/scenes/store.json (CheckStoreLayout); prints "Store <shelves>
// shelves, ..." when it parses and one line per problem. Returns the exit status (0 or 1).
int CheckStore(const std::filesystem::path& contentRoot, std::ostream& out, std::ostream& err);

// Checks the five stage maps under contentRoot/maps (CheckStageMap); prints "Stage map <name>: <parts>
// parts, <movers> moving" for each that parses and one line per problem. Returns the exit status.
int CheckMaps(const std::filesystem::path& contentRoot, std::ostream& out, std::ostream& err);

// The whole program: arguments without the program name. 0 done, 1 problems, 2 bad command line.
int RunImportTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
