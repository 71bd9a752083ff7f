// Catalogues as packaged content. RegisterCatalogueContent teaches a content loader to make them; the
// file is read and parsed on a loader worker, so the main thread only receives the finished records:
//
//   RegisterCatalogueContent(runtime.content());
//   runtime.content().LoadAsync<CatalogueAsset>(CatalogueKey(ItemType::Hat),   // "catalogues/hats"
//       [](std::shared_ptr<CatalogueAsset> asset) {
//         if (asset) std::shared_ptr<ScriptableHat> hats = asset->Get<ItemType::Hat>();
//       });
//
// A file that does not parse fails the load; the loader logs the key with every problem found.
// Get<C>() is null when the file holds another category. The catalogue is shared by every holder of
// the asset and outlives it while a holder keeps the pointer Get returned.
#pragma once

#include <memory>
#include <variant>

#include "catalogue/Catalogues.h"
#include "engine/Content.h"

class CatalogueAsset : public engine::Asset {
 public:
  explicit CatalogueAsset(AnyCatalogue catalogue);

  ItemType category() const { return static_cast<ItemType>(catalogue_.index()); }

  template <ItemType C>
  std::shared_ptr<ScriptableCatalogue<C>> Get() const {
    auto* held = std::get_if<static_cast<std::size_t>(C)>(&catalogue_);
    return held ? *held : nullptr;
  }

 private:
  template <class V>
  struct Shared;
  template <class... Ts>
  struct Shared<std::variant<Ts...>> {
    using type = std::variant<std::shared_ptr<Ts>...>;
  };
  typename Shared<AnyCatalogue>::type catalogue_;
};

class IconCatalogueAsset : public engine::Asset {
 public:
  explicit IconCatalogueAsset(AnyIconCatalogue catalogue);

  ItemType category() const { return static_cast<ItemType>(catalogue_.index()); }

  template <ItemType C>
  std::shared_ptr<ScriptableIconCatalogue<C>> Get() const {
    auto* held = std::get_if<static_cast<std::size_t>(C)>(&catalogue_);
    return held ? *held : nullptr;
  }

 private:
  template <class V>
  struct Shared;
  template <class... Ts>
  struct Shared<std::variant<Ts...>> {
    using type = std::variant<std::shared_ptr<Ts>...>;
  };
  typename Shared<AnyIconCatalogue>::type catalogue_;
};

// Registers CatalogueAsset and IconCatalogueAsset (tried with ".json"), and the style and theme tables
// (StyleTableAsset, ThemeTableAsset). Safe to call again; a later call replaces the earlier one.
void RegisterCatalogueContent(engine::ContentLoader& loader);
