// A small store for the world tests: a configuration with hand-made catalogues, a save record, the map
// manager, shelves built like the packaged ones (trigger tagged "Shelf", display holder, floor ring with
// icons and price) and a walker tagged "Player" with a plain collider.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/Item.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "save/DataManager.h"
#include "services/ServiceRuntime.h"
#include "world/MapManager.h"
#include "world/Shelf.h"
#include "world/StoreLinks.h"

namespace store_test {

// Plain pointers to the objects MakeShelf creates in the runtime, so that a test can reach the
// parts without searching the hierarchy. The struct owns nothing.
struct ShelfParts {
  Shelf* shelf = nullptr;
  engine::SceneObject* hold = nullptr;
  engine::SceneObject* stone = nullptr;
  engine::BoxCollider* trigger = nullptr;
};

// The scope is built from rt, so it has to be declared after it, and is destroyed before it. The
// raw pointers stay null until SetUp fills them, so a derived fixture with its own SetUp must call
// this one before using them.
struct StoreFixture : testing::Test {
  engine::Runtime rt{7};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  GameConfig* config = nullptr;
  DataManager* data = nullptr;
  MapManager* map = nullptr;
  GameLiveData* live = nullptr;
  std::shared_ptr<engine::Sprite> white = std::make_shared<engine::Sprite>();
  std::shared_ptr<engine::Sprite> pink = std::make_shared<engine::Sprite>();

  void SetUp() override {
    rt.content().SetWaitForWorkers(true);
    live = rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>();
    live->Init();
    engine::SceneObject* game = rt.CreateObject("GameManager");
    config = game->AddComponent<GameConfig>();
    data = game->AddComponent<DataManager>();
    CatalogueSlots& slots = *config;
    ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
      // The const_cast makes the slot assignable, so that an empty catalogue can be installed for
      // each category. Without this step Catalogue() would have nothing of the fixture's to
      // return.
      auto& slot = const_cast<std::shared_ptr<ScriptableCatalogue<C>>&>(CatalogueOf<C>(slots));
      slot = std::make_shared<ScriptableCatalogue<C>>();
      // Position 0 is never offered, as in the packaged catalogues.
      slot->Records().emplace_back();
    });
    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    // AddRecord gives the caller's score to Modern, so with this theme current the score argument
    // is the one that belongs to the map's theme.
    map->currentTheme.theme = ThemePool::Modern;
  }

  template <ItemType C>
  ScriptableCatalogue<C>& Catalogue() {
    return *CatalogueOf<C>(*config);
  }

  // A record scoring `score` for Modern (and 1 for every other theme).
  template <ItemType C>
  ItemData<C>& AddRecord(TypeEnumOf<C> type, int itemId, Currency currency, int price, int score,
                         int typeGroup = 0) {
    ItemData<C> record;
    record.type = type;
    record.itemId = itemId;
    record.currency = currency;
    record.price = price;
    record.typeGroup = typeGroup;
    for (const auto& theme : EnumEntries<ThemePool>())
      record.mappingList.emplace_back(theme.value, theme.value == ThemePool::Modern ? score : 1);
    record.Init();
    // Both keys are built from category, type name and part but not from itemId, so two records of
    // one type name the same templates.
    record.afDeco.key = TemplateKey(C, ToString(type), TemplatePart::Deco);
    record.afItem.key = TemplateKey(C, ToString(type), TemplatePart::Item);
    auto& list = Catalogue<C>().Records();
    list.push_back(std::move(record));
    // The local record has been moved from by now, so the reference has to come from the list.
    // Changes made through it reach the catalogue itself.
    return list.back();
  }

  // A wearable template with its Item.
  template <class E>
  Item* MakeItem(E type, int itemId) {
    engine::SceneObject* t = rt.CreateTemplate(std::string(ToString(type)) + "_item");
    Item* item = t->AddComponent<Item>();
    // The category follows from the C++ type of the enum, so it cannot disagree with the type
    // value stored below as a plain int.
    item->itemType = CategoryOf<E>;
    item->itemId = itemId;
    item->SetTypeValue(static_cast<int>(type));
    return item;
  }
  engine::SceneObject* MakeDeco(const std::string& name) { return rt.CreateTemplate(name + "_deco"); }

  // Builds the hierarchy first and adds the Shelf component to the root last, then fills its
  // fields by hand. The root takes a world position while its parts use local offsets: a shelf at
  // (2, 0, 0) has its holder at (2, 0.6, 0.8).
  ShelfParts MakeShelf(const std::string& name, const engine::Vector3& at) {
    ShelfParts p;
    engine::SceneObject* root = rt.CreateObject(name);
    root->tag = "Shelf";
    root->transform().SetPosition(at);
    p.trigger = root->AddComponent<engine::BoxCollider>(engine::Vector3(1.2f, 1, 1.2f));
    p.trigger->isTrigger = true;
    p.hold = rt.CreateObject("ItemHold", &root->transform());
    p.hold->transform().SetLocalPosition({0, 0.6f, 0.8f});
    p.stone = rt.CreateObject("SteppingStone", &root->transform());
    // The circles, icons and price are children of the stone, so they stay inactive in the
    // hierarchy until the stone is switched on.
    p.stone->SetActive(false);
    auto* base = rt.CreateObject("BackupCircle", &p.stone->transform())->AddComponent<engine::SpriteRenderer>();
    auto* active = rt.CreateObject("ActiveCircle", &p.stone->transform())->AddComponent<engine::SpriteRenderer>();
    engine::SceneObject* ad = rt.CreateObject("AdIcon", &p.stone->transform());
    engine::SceneObject* gold = rt.CreateObject("GoldIcon", &p.stone->transform());
    auto* price = rt.CreateObject("Price", &p.stone->transform())->AddComponent<engine::TextMesh>();
    p.shelf = root->AddComponent<Shelf>();
    p.shelf->itemHold = p.hold;
    p.shelf->steppingStone = p.stone;
    p.shelf->backupCircle = base;
    p.shelf->activeCircle = active;
    p.shelf->adIcon = ad;
    p.shelf->goldIcon = gold;
    p.shelf->priceTxt = price;
    p.shelf->whiteCircle = white;
    p.shelf->pinkCircle = pink;
    // Each shelf gets a material of its own, so a property set for one ring leaves the others
    // alone. The two circle sprites above are shared by the fixture's shelves.
    p.shelf->radialMat = std::make_shared<engine::Material>("Ring", "Ring");
    return p;
  }

  // A walker the shelf triggers react to.
  engine::SceneObject* MakeWalker(const engine::Vector3& at, const std::string& tag = "Player") {
    engine::SceneObject* o = rt.CreateObject("Walker");
    // The tag is a parameter so that a test can also send in a body that does not count as the
    // player.
    o->tag = tag;
    o->transform().SetPosition(at);
    o->AddComponent<engine::BoxCollider>(engine::Vector3(0.4f, 1.6f, 0.4f));
    return o;
  }

  // A line of `n` shelves for the map, side by side.
  MapManager::ShelfList& Line(MapManager::ShelfList& line, int n, float z = 0) {
    // Name and position count from the line's current size, not from i, so a second call extends
    // the row. With 3 shelves present the next one is Shelf3 at x = 6. Names start again at Shelf0
    // for each new line.
    for (int i = 0; i < n; ++i)
      line.push_back(MakeShelf("Shelf" + std::to_string(line.size()), {2.f * static_cast<float>(line.size()), 0, z}).shelf);
    return line;
  }

  // One frame of exactly one fixed step.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) rt.Frame(rt.time.fixedDeltaTime);
  }
  // Appends without looking for the id first, so owning the same item twice lists it twice.
  void Own(int itemId) { data->playerData.listItemOwned.push_back(itemId); }
};

}  // namespace store_test
