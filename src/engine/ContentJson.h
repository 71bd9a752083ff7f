// A parsed JSON document as a content asset. Kept apart from engine/Content.h so that only code that
// reads JSON assets sees the JSON library's declarations.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "engine/Content.h"

namespace engine {

// Registered by ContentLoader's constructor; tries the ".json" extension. Parsed on the worker.
class JsonAsset : public Asset {
 public:
  explicit JsonAsset(nlohmann::json document);
  ~JsonAsset() override;

  const nlohmann::json& document() const { return *document_; }

 private:
  std::unique_ptr<nlohmann::json> document_;
};

// The loader's decoder of JsonAsset: the document of `bytes` (through ParseJson, so depth-bounded);
// throws on text that is not JSON.
std::shared_ptr<JsonAsset> DecodeJsonAsset(std::string_view bytes);

}  // namespace engine
