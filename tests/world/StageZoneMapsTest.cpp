// Each packaged stage map under the packaged store's stage zone: no surface of the map fights the
// zone's own runway, edges, spot and footlights over a depth.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/StageMap.h"
#include "catalogue/StageMapCheck.h"
#include "engine/Json.h"
#include "world/StoreLayout.h"

namespace {

const LayoutNode* Find(const std::vector<LayoutNode>& nodes, const std::string& name) {
  for (const LayoutNode& n : nodes) {
    if (n.name == name) return &n;
    if (const LayoutNode* found = Find(n.children, name)) return found;
  }
  return nullptr;
}

// The zone's drawn nodes as map parts in the zone's own space: a flat disc is a cylinder of no height.
std::vector<StageMapPart> AsParts(const std::vector<LayoutNode>& nodes) {
  std::vector<StageMapPart> out;
  for (const LayoutNode& n : nodes) {
    StageMapPart p;
    p.position = n.position;
    p.rotation = n.rotation;
    p.scale = n.scale;
    p.color = n.color;
    p.surface = n.shader == "Unlit" ? StageMapSurface::Glow : StageMapSurface::Lit;
    p.role = "runway";
    if (!n.children.empty()) {
      StageMapPart g = p;
      g.shape = "group";
      g.parts = AsParts(n.children);
      out.push_back(std::move(g));
    }
    if (n.shape.empty() || n.shape == "quad" || n.shape == "ring") continue;
    p.shape = n.shape == "disc" ? "cylinder" : n.shape;
    if (n.shape == "disc") p.scale.y = 1e-4f;
    out.push_back(std::move(p));
  }
  return out;
}

TEST(StageZoneMaps, NoMapSurfaceFightsTheZonesOwn) {
  std::vector<std::string> errors;
  auto store = LoadStoreLayout(std::filesystem::path(RUNWAY_CONTENT_DIR) / "scenes" / "store.json", errors);
  ASSERT_TRUE(store) << (errors.empty() ? "" : errors[0]);
  const LayoutNode* zone = Find(store->objects, "StageZone");
  ASSERT_NE(zone, nullptr);
  const std::vector<StageMapPart> zoneParts = AsParts(zone->children);
  ASSERT_FALSE(zoneParts.empty());

  const std::pair<const char*, StageMapId> maps[] = {{"beach", StageMapId::Beach},
                                                     {"city", StageMapId::City},
                                                     {"classroom", StageMapId::Classroom},
                                                     {"dreamworld", StageMapId::DreamWorld},
                                                     {"noel", StageMapId::Noel}};
  // Fights between a map laid under the zone and the zone's own parts.
  auto fightsWithZone = [&](std::vector<StageMapPart> mapParts, const StageMapPlacement& at) {
    StageMapPart copy;
    copy.shape = "group";
    copy.position = at.position;
    copy.rotation = at.euler;
    copy.scale = engine::Vector3(at.scale);
    copy.parts = std::move(mapParts);
    std::vector<StageMapPart> set = zoneParts;
    set.push_back(std::move(copy));
    const std::string mapPrefix = "parts[" + std::to_string(set.size() - 1) + "].";
    // The map's own fights are its check's; here, those between the map and the zone.
    std::vector<std::string> out;
    for (std::string& fight : StageMapDepthFights(set, engine::Matrix4(1.0f))) {
      const size_t first = fight.find(mapPrefix), second = fight.find(mapPrefix, first + 1);
      if (first != std::string::npos && second == std::string::npos) out.push_back(std::move(fight));
    }
    return out;
  };
  // A sheet a millimetre over the zone's runway is found.
  StageMapPart sheet;
  sheet.shape = "box";
  sheet.position = {0, 0.021f - 0.05f, 1};
  sheet.scale = {1, 0.1f, 1};
  sheet.color = {1, 0, 0, 1};
  EXPECT_FALSE(fightsWithZone({sheet}, StageMapPlacement{1, {0, 0, 0}, {0, 0, 0}}).empty());

  for (const auto& [name, id] : maps) {
    SCOPED_TRACE(name);
    auto text = engine::ReadFile(std::filesystem::path(RUNWAY_CONTENT_DIR) / "maps" / (std::string(name) + ".json"));
    ASSERT_TRUE(text);
    auto map = DecodeStageMap(*text);
    // The map as the game places it, beside the zone's parts.
    for (const std::string& fight : fightsWithZone(map->parts, StageMapPlacementOf(id))) ADD_FAILURE() << fight;
  }
}

}  // namespace
