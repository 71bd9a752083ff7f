/*
 * Registers cameras with the runtime's RenderWorld and converts points between world, view,
 * viewport and screen space. Conversions meet in viewport space: worldToCameraMatrix and
 * ViewToViewport lead there from the world, pixelRect links it to pixels, and the way back inverts
 * the same steps. The z of a converted point is its view-space depth throughout, which is what
 * lets it be converted back. Nothing is cached, so each call reflects the current fields,
 * transform and target size.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Runtime.h"
#include "engine/render/RenderWorld.h"

namespace engine {

std::shared_ptr<RenderTexture> RenderTexture::Create(std::string name, int width, int height, int depthBits) {
  auto t = std::make_shared<RenderTexture>();
  t->name = std::move(name);
  t->width = std::max(1, width);
  t->height = std::max(1, height);
  t->depthBits = depthBits;
  t->renderTarget = true;
  return t;
}

// `world_` is not copied, so the copy is unregistered until its own OnEnable.
Camera::Camera(const Camera& o)
    : Component(o),
      fieldOfView(o.fieldOfView),
      nearClipPlane(o.nearClipPlane),
      farClipPlane(o.farClipPlane),
      orthographic(o.orthographic),
      orthographicSize(o.orthographicSize),
      clearFlags(o.clearFlags),
      backgroundColor(o.backgroundColor),
      depth(o.depth),
      cullingMask(o.cullingMask),
      targetTexture(o.targetTexture),
      rect(o.rect) {}

Camera::~Camera() {
  if (world_) world_->Remove(this);
}

void Camera::OnEnable() { runtime().Extension<RenderWorld>().Add(this); }

void Camera::OnDisable() {
  if (world_) world_->Remove(this);
}

Camera* Camera::main(Runtime& runtime) {
  for (Camera* c : runtime.Extension<RenderWorld>().Cameras())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

Vector4 Camera::pixelRect() const {
  float w, h;
  if (targetTexture) {
    w = static_cast<float>(std::max(1, targetTexture->width));
    h = static_cast<float>(std::max(1, targetTexture->height));
  } else {
    const Screen& s = runtime().Extension<Screen>();
    w = static_cast<float>(std::max(1, s.width));
    h = static_cast<float>(std::max(1, s.height));
  }
  // The size is clamped to what is left beyond the corner: rect (0.5, 0, 1, 1) on 1080 x 1920
  // gives (540, 0, 540, 1920). Both sides are at least one pixel, so aspect and
  // ScreenToViewportPoint never divide by zero.
  float x = std::clamp(rect.x, 0.0f, 1.0f), y = std::clamp(rect.y, 0.0f, 1.0f);
  float rw = std::clamp(rect.z, 0.0f, 1.0f - x), rh = std::clamp(rect.w, 0.0f, 1.0f - y);
  return {x * w, y * h, std::max(1.0f, rw * w), std::max(1.0f, rh * h)};
}

float Camera::aspect() const {
  Vector4 r = pixelRect();
  return r.z / r.w;
}

namespace {
// The clamp keeps the tangent finite and above zero, as it is used as a divisor.
float TanHalfFov(float fov) { return std::tan(glm::radians(std::clamp(fov, 0.001f, 179.0f)) * 0.5f); }
float OrthoSize(float size) { return std::max(std::abs(size), 1e-6f); }
}  // namespace

// The object's scale is left out, so it cannot distort the view.
Matrix4 Camera::cameraToWorldMatrix() const {
  const Transform& t = transform();
  return glm::translate(Matrix4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

// Inverts cameraToWorldMatrix directly: the conjugate of a unit quaternion is its inverse, and the
// two steps swap order.
Matrix4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  return glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(Matrix4(1.0f), -t.position());
}

Matrix4 Camera::projectionMatrix() const {
  // Keeps near above zero and far beyond near, so the projection's divisors do not vanish.
  float n = std::max(nearClipPlane, 1e-5f), f = std::max(farClipPlane, n + 1e-4f);
  float a = aspect();
  if (orthographic) {
    float s = OrthoSize(orthographicSize);
    return glm::orthoLH_NO(-s * a, s * a, -s, s, n, f);
  }
  // Taking the arctangent turns the clamped tangent back into a full angle in radians, so the
  // matrix and the point conversions share one field of view.
  return glm::perspectiveLH_NO(2.0f * std::atan(TanHalfFov(fieldOfView)), a, n, f);
}

// With a 90 degree field of view and aspect 1, the view point (1, 0, 2) has ndc x 0.5 and lands at
// viewport x 0.75.
Vector3 Camera::ViewToViewport(const Vector3& v) const {
  float a = aspect();
  Vector2 ndc;
  if (orthographic) {
    float s = OrthoSize(orthographicSize);
    ndc = Vector2(v.x / (s * a), v.y / s);
  } else {
    // A point in the camera's own plane has no projection; it lands far off screen, on its side.
    float z = std::abs(v.z) < 1e-20f ? std::copysign(1e-20f, v.z) : v.z;
    float t = TanHalfFov(fieldOfView);
    ndc = Vector2(v.x / (z * t * a), v.y / (z * t));
  }
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, v.z};
}

// Inverse of ViewToViewport. In perspective, depth 0 collapses every viewport point onto the
// camera's position.
Vector3 Camera::ViewportToView(const Vector3& vp) const {
  float a = aspect();
  Vector2 ndc(vp.x * 2 - 1, vp.y * 2 - 1);
  if (orthographic) {
    float s = OrthoSize(orthographicSize);
    return {ndc.x * s * a, ndc.y * s, vp.z};
  }
  float t = TanHalfFov(fieldOfView);
  return {ndc.x * vp.z * t * a, ndc.y * vp.z * t, vp.z};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  return ViewToViewport(Vector3(worldToCameraMatrix() * Vector4(world, 1.0f)));
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  return Vector3(cameraToWorldMatrix() * Vector4(ViewportToView(viewport), 1.0f));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  Vector4 r = pixelRect();
  return {(s.x - r.x) / r.z, (s.y - r.y) / r.w, s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  Vector4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

// The ray starts on the near plane. In perspective it points away from the camera's position,
// which differs from the origin because the near distance is kept above zero; orthographic rays
// are all parallel to forward.
Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  float n = std::max(nearClipPlane, 1e-5f);
  Vector3 origin = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, n));
  Vector3 direction = orthographic ? transform().forward() : glm::normalize(origin - transform().position());
  return {origin, direction};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
