/*
 * Blends colours and converts between Euler angles, quaternions and directions; Euler is three
 * AngleAxis turns, and Repeat does the wrapping for ToEuler and DeltaAngle.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quaternion Euler(const Vector3& d) {
  // Applied to a vector right to left: z first, then x, then y.
  return AngleAxis(d.y, Up) * AngleAxis(d.x, Right) * AngleAxis(d.z, Forward);
}

// Wraps downwards for negative input too: Repeat(-30, 360) gives 330. A tiny negative t can round
// up to length itself, which the last line turns into 0.
float Repeat(float t, float length) {
  float r = t - std::floor(t / length) * length;
  return r >= length ? 0.0f : r;
}

Vector3 ToEuler(const Quaternion& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto R = [&](int row, int col) { return m[col][row]; };  // glm is column-major
  float sx = std::clamp(-R(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {
    // Gimbal lock: only y - z (or y + z) is determined, so put it all in y.
    y = std::atan2(-R(2, 0), R(0, 0));
    z = 0;
  }
  auto deg = [](float r) { return Repeat(glm::degrees(r), 360.0f); };
  return {deg(x), deg(y), deg(z)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return Identity();
  Vector3 f = forward / len;
  Vector3 u = up;
  if (std::abs(glm::dot(glm::normalize(up), f)) > 0.9999f) u = std::abs(f.y) < 0.9f ? Up : Forward;
  return glm::quatLookAtLH(f, u);
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, hence abs; min keeps rounding from giving acos more than 1.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

// From 350 to 10, Repeat(-340) gives 20; from 10 to 350 it gives 340, which becomes -20.
float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

}  // namespace math
}  // namespace engine
