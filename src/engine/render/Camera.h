// Cameras: where the back end draws the world from. A camera looks along its object's forward (+z)
// with its up; the object's scale is ignored. It draws every renderer whose object's layer is in its
// `cullingMask`, into the screen (the viewport `rect` of it) or into its `targetTexture`.
//
// A camera joins its runtime's RenderWorld in OnEnable and leaves it in OnDisable, like renderers:
// RenderWorld::Cameras() lists the active and enabled ones in drawing order (render-texture cameras
// first, then by `depth`, lower first). The main camera is the first of them whose object is tagged
// "MainCamera".
//
// Spaces used by the conversions:
//   screen    pixels of the screen (or of the target texture), origin at the bottom left, y up; z is
//             the distance in front of the camera in world units (along its forward)
//   viewport  (0, 0) bottom left to (1, 1) top right of the camera's viewport; z as above
// Window pointer positions (PlatformEvent) have their origin at the top left: y_screen = height - y.
// The screen size comes from the runtime's Screen extension (540 × 960 unless the back end sets it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderWorld;

struct Ray {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A texture a camera draws into; the back end makes the target, a UI image or a material can show it.
struct RenderTexture : Texture {
  int depthBits = 24;
  static std::shared_ptr<RenderTexture> Create(std::string name, int width, int height, int depthBits = 24);
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  Camera() = default;
  Camera(const Camera& other);
  ~Camera() override;

  // The first active and enabled camera tagged "MainCamera", or null.
  static Camera* main(Runtime& runtime);

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the viewport's height in world units
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;
  uint32_t cullingMask = 0xFFFFFFFFu;  // bit i: layer i
  std::shared_ptr<RenderTexture> targetTexture;
  Vector4 rect{0, 0, 1, 1};  // viewport x, y, width, height as fractions of the target

  bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u); }

  // The viewport in pixels of the target: x, y, width, height (at least one pixel each way).
  Vector4 pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().z); }
  int pixelHeight() const { return static_cast<int>(pixelRect().w); }
  float aspect() const;

  Matrix4 worldToCameraMatrix() const;
  Matrix4 cameraToWorldMatrix() const;
  // Left-handed clip space with depth in [-1, 1] (OpenGL's convention).
  Matrix4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the point (x, y; z is ignored): away from the camera's position for a
  // perspective camera, along its forward for an orthographic one.
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  Vector3 ViewToViewport(const Vector3& view) const;
  Vector3 ViewportToView(const Vector3& viewport) const;
  RenderWorld* world_ = nullptr;
  int worldSlot_ = -1;
  uint64_t order_ = 0;  // when it joined, to keep cameras of equal depth in a stable order
};

}  // namespace engine
