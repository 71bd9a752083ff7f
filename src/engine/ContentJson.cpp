/*
 * Turns JSON text into an asset the loader can share; a parse failure leaves as an exception
 * carrying the parser's message.
 */
#include "engine/ContentJson.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/Json.h"

namespace engine {

JsonAsset::JsonAsset(nlohmann::json document)
    : document_(std::make_unique<nlohmann::json>(std::move(document))) {}

// Out of line because deleting the document needs the complete type.
JsonAsset::~JsonAsset() = default;

std::shared_ptr<JsonAsset> DecodeJsonAsset(std::string_view bytes) {
  std::string error;
  std::optional<nlohmann::json> document = ParseJson(bytes, &error);
  if (!document) throw std::runtime_error(error);
  return std::make_shared<JsonAsset>(std::move(*document));
}

}  // namespace engine
