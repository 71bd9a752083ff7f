/*
 * Checks the camera's conversions between world, viewport and screen positions, its rays and
 * projection matrix, and how cameras are chosen and ordered. The conversions are first tested
 * against each other in both projections, from a tilted camera, and then against positions worked
 * out by hand for a camera at the origin. Each test makes its own Runtime, and many of the
 * expected numbers rest on its starting screen of 540 by 960 pixels.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Subtracts from d its part along the ray and measures what is left. This holds only for a
// direction of length 1, and it measures to the whole line, so a point behind the origin can also
// give 0; the caller checks both separately.
float DistanceToRay(const Ray& r, const Vector3& p) {
  Vector3 d = p - r.origin;
  return glm::length(d - r.direction * glm::dot(d, r.direction));
}

struct Projection {
  const char* name;
  bool orthographic;
};

class CameraProjection : public testing::TestWithParam<Projection> {
 protected:
  Runtime rt{1};
  Camera* cam = nullptr;

  void SetUp() override {
    SceneObject* o = rt.CreateObject("cam");
    // An odd pose, so that the conversions cannot get away with ignoring position or rotation.
    o->transform().SetPosition({1, 2, -10});
    o->transform().SetEulerAngles({15, -20, 5});
    cam = o->AddComponent<Camera>();
    cam->orthographic = GetParam().orthographic;
    cam->orthographicSize = 4;
  }
};

}  // namespace

TEST_P(CameraProjection, WorldToScreenAndScreenPointToRayRoundTrip) {
  std::vector<Vector3> points{{0, 0, 0}, {3, -1, 4}, {-2, 5, -3}, {0.5f, 0.5f, 20}};
  for (const Vector3& p : points) {
    Vector3 s = cam->WorldToScreenPoint(p);
    // The way back needs s.z, the depth in front of the camera, since a pixel alone stands for a
    // whole line of points.
    ExpectNear(cam->ScreenToWorldPoint(s), p);
    Ray ray = cam->ScreenPointToRay(s);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    EXPECT_LT(DistanceToRay(ray, p), 1e-3f);
    EXPECT_GT(glm::dot(p - ray.origin, ray.direction), 0);  // ahead of the ray, not behind it
    // The ray leaves from the near plane.
    EXPECT_NEAR(glm::dot(ray.origin - cam->transform().position(), cam->transform().forward()),
                cam->nearClipPlane, 1e-4f);
    // The viewport point is the screen point over the screen's size.
    Vector3 v = cam->WorldToViewportPoint(p);
    ExpectNear(v, {s.x / 540, s.y / 960, s.z});
  }
}

TEST_P(CameraProjection, ProjectionMatrixAgreesWithTheConversions) {
  // The back end draws with projection × view; its points must land where the conversions say.
  Matrix4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
  for (const Vector3& p : {Vector3(0, 0, 0), Vector3(3, -1, 4), Vector3(-2, 5, -3)}) {
    Vector4 clip = vp * Vector4(p, 1);
    // The division brings perspective points into the -1 to 1 cube; in the orthographic case w is
    // 1 and it changes nothing. Viewport positions run from 0 to 1, hence v * 2 - 1 below: 0.75
    // becomes 0.5.
    Vector3 ndc = Vector3(clip) / clip.w;
    Vector3 v = cam->WorldToViewportPoint(p);
    EXPECT_NEAR(ndc.x, v.x * 2 - 1, 1e-4f);
    EXPECT_NEAR(ndc.y, v.y * 2 - 1, 1e-4f);
    EXPECT_GT(ndc.z, -1);  // between the near and far planes
    EXPECT_LT(ndc.z, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraProjection,
                         testing::Values(Projection{"Perspective", false}, Projection{"Orthographic", true}),
                         [](const testing::TestParamInfo<Projection>& info) { return info.param.name; });

TEST(Camera, ViewportCornersAreTheEdgesOfTheView) {
  Runtime rt(1);
  auto* cam = rt.CreateObject("cam")->AddComponent<Camera>();  // at the origin, looking along +z
  // Half the view's height at distance 10 is 10 * tan(30°), about 5.77, for a vertical field of
  // view of 60 degrees; half the width is that times 0.5625, about 3.25.
  float d = 10, half = d * std::tan(glm::radians(30.0f)), aspect = 540.0f / 960.0f;
  EXPECT_FLOAT_EQ(cam->aspect(), aspect);
  ExpectNear(cam->WorldToViewportPoint({0, 0, d}), {0.5f, 0.5f, d});
  ExpectNear(cam->WorldToViewportPoint({half * aspect, half, d}), {1, 1, d});
  ExpectNear(cam->WorldToScreenPoint({-half * aspect, -half, d}), {0, 0, d});  // origin at the bottom left
  ExpectNear(cam->ScreenPointToRay({270, 480, 0}).direction, {0, 0, 1});

  cam->orthographic = true;
  cam->orthographicSize = 3;
  // Here orthographicSize is half the height, so the edges lie at 3 and 3 * 0.5625 = 1.6875
  // whatever the depth. This point is the bottom right corner.
  ExpectNear(cam->WorldToViewportPoint({3 * aspect, -3, 7}), {1, 0, 7});
  ExpectNear(cam->ScreenPointToRay({0, 960, 0}).direction, {0, 0, 1});
  ExpectNear(cam->ScreenPointToRay({0, 960, 0}).origin, {-3 * aspect, 3, cam->nearClipPlane});
}

TEST(Camera, PixelsComeFromTheScreenTheTargetTextureAndTheViewport) {
  Runtime rt(1);
  auto* cam = rt.CreateObject("cam")->AddComponent<Camera>();
  EXPECT_EQ(cam->pixelWidth(), 540);
  EXPECT_EQ(cam->pixelHeight(), 960);

  rt.Extension<Screen>().width = 1080;  // the window was resized
  rt.Extension<Screen>().height = 1920;
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {540, 960, 5});

  cam->rect = {0.5f, 0, 0.5f, 1};  // the right half
  // The right half starts at pixel 540 and is 540 wide, so its centre is at 540 + 270 = 810.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {810, 960, 5});
  EXPECT_FLOAT_EQ(cam->aspect(), 540.0f / 1920.0f);

  cam->rect = {0, 0, 1, 1};
  cam->targetTexture = RenderTexture::Create("portrait", 256, 512);
  EXPECT_TRUE(cam->targetTexture->renderTarget);
  // The texture's size now replaces the screen's: the centre of 256 by 512 is 128, 256.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {128, 256, 5});
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  Runtime rt(1);
  EXPECT_EQ(Camera::main(rt), nullptr);
  SceneObject* ui = rt.CreateObject("ui");
  ui->AddComponent<Camera>()->depth = -5;
  SceneObject* game = rt.CreateObject("game");
  game->tag = "MainCamera";
  auto* main = game->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(rt), main);
  main->SetEnabled(false);
  EXPECT_EQ(Camera::main(rt), nullptr);
  main->SetEnabled(true);
  // The component itself is still enabled here; an inactive object is enough to rule its camera
  // out.
  game->SetActive(false);
  EXPECT_EQ(Camera::main(rt), nullptr);
}

TEST(Camera, CamerasDrawRenderTexturesFirstThenByDepth) {
  Runtime rt(1);
  auto make = [&](const char* name, float depth, bool toTexture) {
    auto* c = rt.CreateObject(name)->AddComponent<Camera>();
    c->depth = depth;
    if (toTexture) c->targetTexture = RenderTexture::Create(name, 64, 64);
    return c;
  };
  Camera* overlay = make("overlay", 10, false);
  Camera* game = make("game", 0, false);
  Camera* portrait = make("portrait", 50, true);
  Camera* later = make("later", 0, false);  // equal depth: in the order they came
  Camera* off = make("off", -1, false);
  off->SetEnabled(false);
  // The portrait camera comes first despite its depth of 50 because it draws to a texture. The
  // rest follow by depth, and the disabled camera is left out although -1 is the lowest.
  EXPECT_THAT(rt.Extension<RenderWorld>().Cameras(), testing::ElementsAre(portrait, game, later, overlay));
}
