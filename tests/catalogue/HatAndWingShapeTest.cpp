// Hats and wings read as their icons: a big bow the front sees, a cap's peak, wings at the icon's
// size with a butterfly's two pairs of lobes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "catalogue/PlanPieces.h"

using engine::Vector3;
using namespace plan_pieces;
using template_detail::kHeadCentre;
using template_detail::kHeadRadius;

namespace {

std::string At(const Vector3& p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", p.x, p.y, p.z);
  return text;
}

const Piece* Find(const std::vector<Piece>& pieces, const std::string& name) {
  for (const Piece& p : pieces)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace

TEST(HatShape, EveryBowIsBigAndFacesTheFrontOnTopOfTheHead) {
  constexpr float kHairBall = 0.108f;  // what hairs keep inside above the hat line
  TemplateGeometry geometry;
  const std::vector<PlannedItem> bows = ItemsOf<HatType>(geometry, "bow");
  ASSERT_FALSE(bows.empty());
  for (const PlannedItem& bow : bows) {
    SCOPED_TRACE(bow.type + " place " + std::to_string(bow.plan.description.Param("place")));
    const std::vector<Piece> pieces = Pieces(bow.plan);
    const Piece* loops = Find(pieces, "Bow");
    ASSERT_TRUE(loops);
    Bounds box;
    box.Add(*loops);
    // As wide as most of the head, as the icon draws it against a head's width.
    EXPECT_GE(box.Size().x, 0.55f * 2 * kHeadRadius) << "spans " << box.Size().x;
    // Tied on the upper front of the head...
    const Vector3 centre = box.Centre();
    EXPECT_GT(centre.y, kHeadCentre.y + 0.5f * kHeadRadius) << "centred at " << At(centre);
    EXPECT_GT(centre.z, kHeadCentre.z + 0.02f) << "centred at " << At(centre);
    // ...facing the front, and standing out of any hair, so that the front sees it.
    int node = -1;
    for (size_t i = 0; i < bow.plan.nodes.size(); ++i)
      if (bow.plan.nodes[i].name == "Bow") node = static_cast<int>(i);
    const Vector3 facing = glm::normalize(glm::mat3(NodePose(bow.plan, node)) * Vector3(0, 0, 1));
    EXPECT_GT(facing.z, 0.7f) << "faces " << At(facing);
    float reach = 0;
    for (const Vector3& v : loops->points) reach = std::max(reach, glm::length(v - kHeadCentre));
    EXPECT_GT(reach, kHairBall + 0.02f) << "stays inside the hair";
  }
}

TEST(HatShape, EveryCapHasAPeakReachingPastTheForehead) {
  constexpr float kPeak = 0.05f;  // how far past the head's front (or back, worn backwards)
  TemplateGeometry geometry;
  const std::vector<PlannedItem> caps = ItemsOf<HatType>(geometry, "cap");
  ASSERT_FALSE(caps.empty());
  for (const PlannedItem& cap : caps) {
    const bool backwards = cap.plan.description.Param("backwards") >= 0.5f;
    SCOPED_TRACE(cap.type + (backwards ? " backwards" : ""));
    const std::vector<Piece> pieces = Pieces(cap.plan);
    const Piece* brim = Find(pieces, "Brim");
    ASSERT_TRUE(brim);
    Bounds box;
    box.Add(*brim);
    const float ahead = backwards ? kHeadCentre.z - box.lo.z : box.hi.z - kHeadCentre.z;
    EXPECT_GE(ahead, kHeadRadius + kPeak) << "the peak ends " << ahead << " from the head's centre";
    // Above the eyes (4 mm over the head's centre), however far it dips.
    EXPECT_GT(box.lo.y, kHeadCentre.y + 0.004f) << "dips to " << box.lo.y;
  }
}

TEST(WingShape, EveryPairIsAtTheSizeOfItsIcon) {
  // The icons draw every pair across most of the tile, well wider than the shoulders (about 0.34 m);
  // bats are the flattest, at about a third as tall as wide.
  constexpr float kWidth = 0.55f, kHeight = 0.18f;
  TemplateGeometry geometry;
  for (const PlannedItem& wing : ItemsOf<WingType>(geometry)) {
    Bounds box;
    for (const Piece& p : Pieces(wing.plan))
      if (p.name != "Spots") box.Add(p);
    EXPECT_GE(box.Size().x, kWidth) << wing.type << " (" << wing.plan.description.family << ") spans "
                                    << box.Size().x;
    EXPECT_GE(box.Size().y, kHeight) << wing.type << " (" << wing.plan.description.family << ") stands "
                                     << box.Size().y;
  }
}

TEST(WingShape, ButterfliesHaveTwoLobesASide) {
  TemplateGeometry geometry;
  const std::vector<PlannedItem> butterflies = ItemsOf<WingType>(geometry, "butterfly");
  ASSERT_FALSE(butterflies.empty());
  for (const PlannedItem& wing : butterflies) {
    SCOPED_TRACE(wing.type);
    // The right wing's reach from the root (the back's centre line) at each height: widest in an upper
    // and a lower lobe, narrow between them at the root's height, the lower one about as big.
    const Vector3 root{0, 0.12f, -0.16f};
    float upper = 0, lower = 0, waist = 0, upperArea = 0, lowerArea = 0, lowerSecond = 0;
    for (const Piece& p : Pieces(wing.plan)) {
      if (p.name == "Spots" || p.name == "Body") continue;
      // Only corners of drawn triangles count: an outline that fails to fill shows nothing.
      const std::vector<uint32_t> tris = p.mesh->triangles();
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vector3 &a = p.points[tris[i]], &b = p.points[tris[i + 1]], &c = p.points[tris[i + 2]];
        const float area = 0.5f * glm::length(glm::cross(b - a, c - a));
        if (area < 1e-8f) continue;
        if ((a.x + b.x + c.x) > 0) {
          const bool above = (a.y + b.y + c.y) / 3 > root.y;
          (above ? upperArea : lowerArea) += area;
          if (!above && p.material == PartMaterial::Secondary) lowerSecond += area;
        }
        for (const Vector3& v : {a, b, c}) {
          if (v.x <= 0) continue;
          const float reach = std::hypot(v.x, v.z - root.z), dy = v.y - root.y;
          if (std::fabs(dy) < 0.003f) waist = std::max(waist, reach);
          float& lobe = dy > 0 ? upper : lower;
          lobe = std::max(lobe, reach);
        }
      }
    }
    EXPECT_GE(lowerArea, 0.3f * upperArea)
        << "the lower lobe covers " << lowerArea << " m2 against " << upperArea;
    EXPECT_GE(lower, 0.5f * upper) << "the lower lobe reaches " << lower << " against " << upper;
    // In the icon's second colour, so that the pairs read apart.
    EXPECT_GE(lowerSecond, 0.8f * lowerArea) << "the lower lobe is not in the secondary colour";
    EXPECT_LT(waist, 0.7f * std::min(upper, lower)) << "no notch between the lobes: " << waist;
  }
}
