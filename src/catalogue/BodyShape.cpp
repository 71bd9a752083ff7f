/*
 * Gives the distance of the body's surface from its middle line, by height and angle. TorsoRadius
 * reads a table of radii, and SkinRadius shifts neck heights into spine space, flattens the torso
 * and takes the wider of torso and neck.
 */
#include "catalogue/BodyShape.h"

#include <algorithm>
#include <cmath>

#include "engine/Figure.h"

namespace body_shape {
namespace {

// Where a bone's joint stands above the figure's origin at rest.
float RestHeight(engine::FigureBone bone) {
  const auto& skeleton = engine::Figure::Skeleton();
  float y = 0;
  // Adds up the offsets along the parent chain; a negative parent marks the root.
  for (int b = static_cast<int>(bone); b >= 0; b = skeleton[b].parent) y += skeleton[b].restOffset.y;
  return y;
}

}  // namespace

const std::vector<engine::Vector2>& TorsoProfile() {
  // Heights must rise from point to point, as TorsoRadius searches upwards. Radius 0 at both ends
  // closes the shape.
  static const std::vector<engine::Vector2> profile{
      {0.0f, -0.186f},   {0.05f, -0.182f},  {0.09f, -0.17f},   {0.118f, -0.148f}, {0.132f, -0.115f},
      {0.138f, -0.078f}, {0.136f, -0.045f}, {0.128f, -0.015f}, {0.117f, 0.02f},   {0.110f, 0.06f},
      {0.114f, 0.11f},   {0.128f, 0.16f},   {0.138f, 0.21f},   {0.141f, 0.25f},   {0.139f, 0.285f},
      {0.130f, 0.318f},  {0.108f, 0.348f},  {0.078f, 0.37f},   {0.056f, 0.385f},  {0.0f, 0.396f}};
  return profile;
}

float TorsoRadius(float spineY) {
  const auto& p = TorsoProfile();
  if (spineY < p.front().y || spineY > p.back().y) return 0;
  for (size_t i = 1; i < p.size(); ++i)
    if (spineY <= p[i].y) {
      // Height 0.04 lies halfway between 0.02 (radius 0.117) and 0.06 (0.110), giving 0.1135.
      const float t = (spineY - p[i - 1].y) / std::max(p[i].y - p[i - 1].y, 1e-6f);
      return p[i - 1].x + (p[i].x - p[i - 1].x) * t;
    }
  return 0;
}

float SkinRadius(float neckY, float angle) {
  static const float spineToNeck = RestHeight(engine::FigureBone::Neck) - RestHeight(engine::FigureBone::Spine);
  // The torso is an ellipse across: kTorsoDepth as deep as it is wide.
  const float rx = TorsoRadius(neckY + spineToNeck), rz = rx * kTorsoDepth;
  const float s = std::sin(angle), c = std::cos(angle);
  // The ellipse in polar form: angle 0 gives rz, a quarter turn gives rx. Testing rx avoids 0/0
  // off the torso.
  const float torso = rx > 0 ? rx * rz / std::sqrt(rz * rz * s * s + rx * rx * c * c) : 0.0f;
  // The neck runs from -0.02 to 0.11; at 0.045, t is 0.5 and the radius 0.0505.
  const float t = (neckY - (kNeckCentre - kNeckHeight / 2)) / kNeckHeight;
  const float neck = t >= 0 && t <= 1 ? kNeckBottomRadius + (kNeckTopRadius - kNeckBottomRadius) * t : 0.0f;
  return std::max(torso, neck);
}

}  // namespace body_shape
