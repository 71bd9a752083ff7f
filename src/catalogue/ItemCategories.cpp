/*
 * Builds content keys from a category's folder and an item's type name, and wraps such a key in a
 * sprite.
 */
#include "catalogue/ItemCategories.h"

#include "engine/render/Texture.h"

std::string CatalogueKey(ItemType category) { return "catalogues/" + std::string(NamesOf(category).folder); }

std::string IconCatalogueKey(ItemType category) { return CatalogueKey(category) + "_icons"; }

std::string TemplateKey(ItemType category, std::string_view typeName, TemplatePart part) {
  return "templates/" + std::string(NamesOf(category).folder) + "/" + std::string(typeName) +
         (part == TemplatePart::Deco ? "_deco" : "_item");
}

std::string IconKey(ItemType category, std::string_view typeName) {
  return "icons/" + std::string(NamesOf(category).folder) + "/" + std::string(typeName);
}

std::shared_ptr<engine::Sprite> SpriteForKey(const std::string& key) {
  if (key.empty()) return nullptr;
  // No pixels are read here: the texture carries just its key, and each call makes a new one, even
  // for a repeated key.
  auto texture = std::make_shared<engine::Texture>();
  texture->name = key;
  texture->contentKey = key;
  return engine::Sprite::FromTexture(std::move(texture), key);
}
