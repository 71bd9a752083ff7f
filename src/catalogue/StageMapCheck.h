// What makes a packaged stage map a set for a show, checked by runway-import --check-maps and the
// packaged-map tests: enough parts of every role and moving scenery, and no depth fights, that is no
// two surfaces the stage camera sees facing the same way over a common area so close in depth that
// they flicker through each other.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/StageMap.h"
#include "engine/Math.h"

// The stage camera in the stage zone's own space (the store layout's stage station).
inline const engine::Vector3 kStageCamera{0, 2.7f, 10.5f};
// Surfaces facing the same way over the same ground stand this far apart per metre from the camera,
// about what a 16-bit depth buffer still tells apart.
inline constexpr float kStageDepthGapPerMetre = 0.002f;

struct StageMapCensus {
  std::map<std::string, int> roles;  // drawn parts by role, and "mover": the moving groups
  std::set<std::string> movers;      // the kinds of moving scenery
};
StageMapCensus CountStageMap(const std::vector<StageMapPart>& parts);

// The least of each role a packaged map holds.
const std::map<std::string, int>& StageMapLeastRoles();

// The map's copy in the stage zone, as the game places it.
engine::Matrix4 StageMapZoneMatrix(const StageMapPlacement& placement);

// The depth fights of `parts` placed by `toZone`, one line each naming both parts and their gap.
std::vector<std::string> StageMapDepthFights(const std::vector<StageMapPart>& parts, const engine::Matrix4& toZone);

// Everything that keeps a packaged map from being a set: too few parts of a role, depth fights.
std::vector<std::string> CheckStageMap(const StageMapDescription& map, StageMapId id);
