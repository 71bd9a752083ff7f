// Materials: how the back end shades a surface. A material names its shader and carries colour,
// texture and float properties addressed by name ("_Color", "_MainTex", "_Arc2", "_EmissionColor",
// ...). It is a shared asset: renderers hold it through std::shared_ptr, so a change shows on every
// renderer that shares it. A renderer's `material()` gives it a copy of its own instead (see
// Renderer.h); copies are independent of the original from then on.
//
// Each known shader declares its properties with defaults; reading a property that was never set
// gives the shader's default, and reading one the shader does not declare gives zero (black, no
// texture). Setting any name is allowed: custom properties are kept and handed to the back end.
//
//   Standard  _Color white, _MainTex, _EmissionColor black, _Glossiness 0.5, _Metallic 0,
//             _Outline 1, _Rim 1                                                        (lit, opaque)
//             Lit in two or three soft bands (a toon ramp). _Outline 0 leaves it out of the dark
//             outline the back end draws round figures and items, _Rim 0 out of their rim light:
//             room surfaces (floors, walls, backdrops) set both. Unlit materials may set _Outline 1.
//   Unlit     _Color white, _MainTex                                                    (opaque)
//   Sprite    _Color white, _MainTex                                                    (transparent)
//   Ring      _Color white, _MainTex, _Arc1 0, _Arc2 360: draws the arc from _Arc1 to _Arc2 degrees
//             of a ring (the floor rings of shelves and salons)                         (transparent)
//   Particle  _Color white, _MainTex                                                    (transparent)
//   Text      _Color white, _MainTex (the font atlas)                                   (transparent)
// An unknown shader name is logged and drawn as Standard.
//
// Every change bumps `version()`. Tweens on a material (DOFloat, DOColor, DOFade) use the material
// as their target key and end when their owner (the renderer or component holding the material) is
// destroyed; a material that is freed while its tween runs makes the tween do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Tween.h"
#include "engine/render/Texture.h"

namespace engine {

class Component;
class Runtime;

enum class RenderMode { Opaque, Transparent };

class Material : public std::enable_shared_from_this<Material> {
 public:
  explicit Material(const std::string& shader = "Standard", std::string name = {});
  Material(const Material& other);
  Material& operator=(const Material& other);

  std::string name;

  const std::string& shader() const { return shader_; }
  void SetShader(const std::string& shader);
  // Known shaders: Standard, Unlit, Sprite, Ring, Particle, Text.
  static bool IsKnownShader(const std::string& shader);

  // Opaque or transparent, from the shader unless set here.
  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  // Within their group, lower queues draw first (opaque before transparent regardless).
  int renderQueue = 0;

  Color GetColor(const std::string& property) const;
  void SetColor(const std::string& property, const Color& value);
  bool HasColor(const std::string& property) const;
  float GetFloat(const std::string& property) const;
  void SetFloat(const std::string& property, float value);
  bool HasFloat(const std::string& property) const;
  std::shared_ptr<Texture> GetTexture(const std::string& property) const;
  void SetTexture(const std::string& property, std::shared_ptr<Texture> value);
  bool HasTexture(const std::string& property) const;
  // Declared by the shader or set on this material, of any kind.
  bool HasProperty(const std::string& property) const;

  // "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& value) { SetColor("_Color", value); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> value) { SetTexture("_MainTex", std::move(value)); }

  // A room's surface (floor, wall, backdrop): still lit through the ramp, but left out of the outline
  // and the rim light that figures and items get (_Outline 0, _Rim 0).
  void SetSurfaceLook();

  // The properties set on this material (not the shader's untouched defaults), for the back end.
  const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }
  const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }
  const std::vector<std::pair<std::string, std::shared_ptr<Texture>>>& textures() const { return textures_; }

  uint64_t version() const { return version_; }
  // A fresh id per material object (copies get their own), so the back end can key its caches.
  uint64_t id() const { return id_; }

 private:
  std::string shader_;
  RenderMode renderMode_ = RenderMode::Opaque;
  bool renderModeSet_ = false;
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, std::shared_ptr<Texture>>> textures_;
  uint64_t version_ = 1;
  uint64_t id_;
};

// Tween a float or colour property from its value when the tween starts. `owner` ends the tween when
// destroyed; it is usually the renderer holding the material.
Tween DOFloat(Material& material, const std::string& property, float to, float duration,
              const Component& owner);
Tween DOColor(Material& material, const std::string& property, const Color& to, float duration,
              const Component& owner);
// The alpha of "_Color".
Tween DOFade(Material& material, float alpha, float duration, const Component& owner);
// Kills every tween whose target is this material; returns how many.
int DOKill(Runtime& runtime, const Material& material, bool complete = false);

}  // namespace engine
