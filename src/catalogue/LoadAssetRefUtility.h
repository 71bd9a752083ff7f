// Loads what an asset reference names: at once when it holds a loaded asset, by joining a load under
// way, otherwise by starting one. The result is handed on as the requested kind, or null.
#pragma once

#include <functional>
#include <memory>

#include "engine/Content.h"

struct LoadAssetRefUtility {
  template <class T>
  static void GetAssetAsync(engine::AssetReference<T>& reference, engine::ContentLoader& loader,
                            std::function<void(std::shared_ptr<T>)> completed) {
    if (auto loaded = reference.Asset()) {
      if (completed) completed(loaded);
      return;
    }
    reference.LoadAssetAsync(loader, std::move(completed));
  }
};
