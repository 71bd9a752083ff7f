#include "engine/ContentJson.h"

#include <nlohmann/json.hpp>

namespace engine {

JsonAsset::JsonAsset(nlohmann::json document)
    : document_(std::make_unique<nlohmann::json>(std::move(document))) {}

JsonAsset::~JsonAsset() = default;

std::shared_ptr<JsonAsset> DecodeJsonAsset(std::string_view bytes) {
  return std::make_shared<JsonAsset>(nlohmann::json::parse(bytes.begin(), bytes.end()));
}

}  // namespace engine
