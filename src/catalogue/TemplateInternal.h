// Shared by the template planning files only (TemplateGeometry, TemplateShapes, TemplateTextures).
#pragma once

#include <initializer_list>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/TemplateGeometry.h"
#include "engine/render/MeshBuilder.h"

namespace template_detail {

using engine::Mesh;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using MeshPtr = std::shared_ptr<Mesh>;

// One mesh of the garment, posed in the space of `bone`.
struct GarmentPart {
  std::string bone;
  std::string name;
  MeshPtr mesh;
  PartMaterial material = PartMaterial::Primary;
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
};

// What the category builders see: the description, the caches, and where the parts go.
class ShapeContext {
 public:
  ShapeContext(const TemplateDescription& d, TemplateGeometry& geometry, std::vector<GarmentPart>& parts)
      : d(d), geometry_(geometry), parts_(parts) {}

  const TemplateDescription& d;

  float P(const char* name) const { return d.Param(name); }
  int I(const char* name) const;
  // A mesh cached under "<family>.<part>|<values>".
  template <class Make>
  MeshPtr Mesh(const std::string& part, std::initializer_list<float> values, Make&& make) {
    return geometry_.Mesh(Key(part, values), std::forward<Make>(make));
  }
  std::string Key(const std::string& part, std::initializer_list<float> values) const;

  // Parts of a rigid model go in its attachment bone's space; animated garments name their bone.
  GarmentPart& Part(std::string name, MeshPtr mesh, PartMaterial material,
                    const Vector3& position = {0, 0, 0}, const Quaternion& rotation = {1, 0, 0, 0},
                    const Vector3& scale = {1, 1, 1});
  GarmentPart& BonePart(std::string bone, std::string name, MeshPtr mesh, PartMaterial material,
                        const Vector3& position = {0, 0, 0}, const Quaternion& rotation = {1, 0, 0, 0},
                        const Vector3& scale = {1, 1, 1});

 private:
  TemplateGeometry& geometry_;
  std::vector<GarmentPart>& parts_;
};

// Adds the garment's parts; materials-only items (prints, faces) add none. Throws UnknownFamily's
// exception for a family its category does not have.
void BuildGarment(ShapeContext& context);
// The builders of each category, by file: TemplateShapesHead, -Clothes and -Accessories.
void BuildHat(ShapeContext& context);
void BuildHair(ShapeContext& context);
void BuildGlasses(ShapeContext& context);
void BuildShirt(ShapeContext& context);
void BuildSkirt(ShapeContext& context);
void BuildShoe(ShapeContext& context);
void BuildDress(ShapeContext& context);
void BuildBag(ShapeContext& context);
void BuildWings(ShapeContext& context);
void BuildNeck(ShapeContext& context);
std::invalid_argument UnknownFamily(const ShapeContext& context);

// Sizes of Figure's 1.6 m skeleton (engine/Figure.cpp) that garments are made to fit.
inline constexpr float kPi = std::numbers::pi_v<float>;
inline const Vector3 kHeadCentre{0, 0.09f, 0};  // in the head bone's space
inline constexpr float kHeadRadius = 0.10f;
inline constexpr float kSoleY = -0.06f;  // the ground under a foot bone at rest

// A pose given in the frame of another (position and rotation only).
struct Frame {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 At(const Vector3& local) const { return position + rotation * local; }
};

// Mesh helpers.
Vector3 SafeNormalize(const Vector3& v, const Vector3& fallback = {0, 1, 0});
// The rotation that turns +y onto `dir`.
Quaternion AlongY(const Vector3& dir);
// One mesh out of several, each carried by its pose.
MeshPtr Combined(std::initializer_list<std::pair<MeshPtr, engine::Matrix4>> parts);
// Both sides of a full revolution, from MeshBuilder's own lathe.
MeshPtr TwoSidedLathe(const std::vector<Vector2>& profile, int segments = 28);
// A round tube along `path`; closed paths join their ends, open ones get flat caps.
MeshPtr Tube(const std::vector<Vector3>& path, float radius, bool closed, int sides = 8);
// Points on a circle of radius r about `centre` in the plane spanned by u and v, angles in degrees.
std::vector<Vector3> ArcPoints(const Vector3& centre, float r, float fromDegrees, float toDegrees, int steps,
                               const Vector3& u = {1, 0, 0}, const Vector3& v = {0, 1, 0});
// A surface of revolution of (radius, height) points from one angle to another (degrees, +x is 0 and
// the front, +z, is 90), facing the right-hand side of the walk like MeshBuilder::Lathe; two-sided
// surfaces also face the other way. `ripple` pleats the radius: r * (1 + ripple * |sin(folds * a / 2)|)
// growing from nothing at the first profile point to full at the last.
MeshPtr Revolve(const std::vector<Vector2>& profile, float fromDegrees, float toDegrees, int segments,
                bool twoSided, float ripple = 0, int folds = 0);
// A closed solid through `rings` (each a closed loop, all with the same number of points), in order,
// with a flat cap over each end; the faces point out whichever way the rings run.
MeshPtr Loft(const std::vector<std::vector<Vector3>>& rings);
// A loop of `points` round a rounded rectangle (a superellipse of the given exponent; 2 is an
// ellipse) of half-width hw and half-height hh centred on (x, y) at depth z, for Loft.
std::vector<Vector3> RoundedSection(float x, float y, float z, float hw, float hh, float exponent = 3,
                                    int points = 20);
// Closed outlines in the xy plane, centred on the origin.
std::vector<Vector2> HeartOutline(float size, int steps = 28);
std::vector<Vector2> StarOutline(int points, float outer, float inner);
std::vector<Vector2> RoundedRectOutline(float width, float height, float radius, int steps = 4);
std::vector<Vector2> EllipseOutline(float rx, float ry, int steps = 24);
std::vector<Vector2> BowOutline(float size);
engine::Matrix4 Pose(const Vector3& position, const Quaternion& rotation = {1, 0, 0, 0},
                     const Vector3& scale = {1, 1, 1});
Quaternion Euler(float x, float y, float z);

// Textures.
std::shared_ptr<engine::Texture> PrintTexture(int pattern, int scale, bool collar,
                                              const TemplateColors& colors);
std::shared_ptr<engine::Texture> FaceTexture(const TemplateDescription& d, bool closed);
std::shared_ptr<engine::Texture> HairTexture(int strands, bool wave);

}  // namespace template_detail
