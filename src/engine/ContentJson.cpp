#include "engine/ContentJson.h"

#include <nlohmann/json.hpp>

namespace engine {

JsonAsset::JsonAsset(nlohmann::json document)
    : document_(std::make_unique<nlohmann::json>(std::move(document))) {}

JsonAsset::~JsonAsset() = default;

}  // namespace engine
