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

// A parsed catalogue of any one category, shared; `Catalogue<C>` names the catalogue class of C.
template <class Any, template <ItemType> class Catalogue>
class AnyCatalogueAsset : public engine::Asset {
 public:
  explicit AnyCatalogueAsset(Any catalogue)
      : catalogue_(std::visit(
            [](auto&& c) -> Held {
              using T = std::decay_t<decltype(c)>;
              return Held(std::make_shared<T>(std::move(c)));
            },
            std::move(catalogue))) {}

  ItemType category() const { return static_cast<ItemType>(catalogue_.index()); }

  template <ItemType C>
  std::shared_ptr<Catalogue<C>> Get() const {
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
  using Held = typename Shared<Any>::type;
  Held catalogue_;
};

using CatalogueAsset = AnyCatalogueAsset<AnyCatalogue, ScriptableCatalogue>;
using IconCatalogueAsset = AnyCatalogueAsset<AnyIconCatalogue, ScriptableIconCatalogue>;

// Registers CatalogueAsset and IconCatalogueAsset (tried with ".json"), and the style and theme tables
// (StyleTableAsset, ThemeTableAsset). Safe to call again; a later call replaces the earlier one.
void RegisterCatalogueContent(engine::ContentLoader& loader);
