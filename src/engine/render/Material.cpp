/*
 * Keeps a material's own property values in short lists searched by name, and falls back to a
 * static table of shader defaults for names that were not set. Setters raise the version, while
 * getters leave the material unchanged. The tween functions animate through those same getters and
 * setters, so each step they write also raises the version. They pass the material's address as
 * the tween's target, which is the key DOKill looks for.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

// One known shader with its default render mode and declared properties. The names point at string
// literals, which live as long as the program.
struct ShaderInfo {
  const char* name;
  RenderMode mode;
  std::vector<std::pair<const char*, Color>> colors;
  std::vector<std::pair<const char*, float>> floats;
  std::vector<const char*> textures;
};

// The table is built on the first call and shared afterwards. It must keep its "Standard" row,
// because SetShader uses that row as its fallback without checking for null.
const std::vector<ShaderInfo>& Shaders() {
  static const std::vector<ShaderInfo> shaders = {
      {"Standard",
       RenderMode::Opaque,
       {{"_Color", Color::White()}, {"_EmissionColor", Color::Black()}},
       {{"_Glossiness", 0.5f}, {"_Metallic", 0.0f}, {"_Outline", 1.0f}, {"_Rim", 1.0f}},
       {"_MainTex"}},
      {"Unlit", RenderMode::Opaque, {{"_Color", Color::White()}}, {}, {"_MainTex"}},
      {"Sprite", RenderMode::Transparent, {{"_Color", Color::White()}}, {}, {"_MainTex"}},
      {"Ring",
       RenderMode::Transparent,
       {{"_Color", Color::White()}},
       {{"_Arc1", 0.0f}, {"_Arc2", 360.0f}},
       {"_MainTex"}},
      {"Particle", RenderMode::Transparent, {{"_Color", Color::White()}}, {}, {"_MainTex"}},
      {"Text", RenderMode::Transparent, {{"_Color", Color::White()}}, {}, {"_MainTex"}},
  };
  return shaders;
}

const ShaderInfo* FindShader(const std::string& name) {
  for (auto& s : Shaders())
    if (name == s.name) return &s;
  return nullptr;
}

// Linear search by name that returns the list's end iterator on a miss. The setters replace an
// entry they find, so each name occurs once in a list.
template <class V>
auto FindIn(V& list, const std::string& key) {
  return std::find_if(list.begin(), list.end(), [&](auto& p) { return p.first == key; });
}

// Ids start at 1, and the atomic counter gives materials created on different threads different
// ids.
uint64_t NextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace

Material::Material(const std::string& shader, std::string n) : name(std::move(n)), id_(NextId()) {
  SetShader(shader);
  // SetShader has just raised the version to 2; a new material starts at 1.
  version_ = 1;
}

// The base is built fresh, so the copy has no tie to the shared pointers that own the source. It
// takes over the version number but gets its own id, so a cache has to look at both.
Material::Material(const Material& o)
    : std::enable_shared_from_this<Material>(),
      name(o.name),
      renderQueue(o.renderQueue),
      shader_(o.shader_),
      renderMode_(o.renderMode_),
      renderModeSet_(o.renderModeSet_),
      colors_(o.colors_),
      floats_(o.floats_),
      textures_(o.textures_),
      version_(o.version_),
      id_(NextId()) {}

Material& Material::operator=(const Material& o) {
  if (this == &o) return *this;
  name = o.name;
  renderQueue = o.renderQueue;
  shader_ = o.shader_;
  renderMode_ = o.renderMode_;
  renderModeSet_ = o.renderModeSet_;
  colors_ = o.colors_;
  floats_ = o.floats_;
  textures_ = o.textures_;
  // Counts on from this material's own version, not the source's: at version 7, assigning a
  // material at version 3 gives 8. The id stays, so anyone comparing versions for this id sees the
  // change.
  ++version_;
  return *this;
}

void Material::SetSurfaceLook() {
  SetFloat("_Outline", 0);
  SetFloat("_Rim", 0);
}

bool Material::IsKnownShader(const std::string& shader) { return FindShader(shader) != nullptr; }

// Values already set on the material survive a change of shader. After an unknown name, shader()
// reports "Standard", not the name that was asked for.
void Material::SetShader(const std::string& shader) {
  const ShaderInfo* info = FindShader(shader);
  if (!info) {
    Log::Warning("Material '" + name + "': unknown shader '" + shader + "', drawn as Standard");
    info = FindShader("Standard");
  }
  shader_ = info->name;
  // A mode chosen through SetRenderMode outlives later shader changes.
  if (!renderModeSet_) renderMode_ = info->mode;
  ++version_;
}

void Material::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  renderModeSet_ = true;
  ++version_;
}

// The material's own value wins, then the shader's default. For example, "_EmissionColor" on an
// untouched Standard material gives black from the table.
Color Material::GetColor(const std::string& p) const {
  if (auto it = FindIn(colors_, p); it != colors_.end()) return it->second;
  if (const ShaderInfo* s = FindShader(shader_))
    for (auto& [k, v] : s->colors)
      if (p == k) return v;
  return Color::Clear();
}

void Material::SetColor(const std::string& p, const Color& value) {
  if (auto it = FindIn(colors_, p); it != colors_.end())
    it->second = value;
  else
    colors_.emplace_back(p, value);
  ++version_;
}

// True for a declared property even if this material never set it, so it does not tell whether
// colors() holds an entry.
bool Material::HasColor(const std::string& p) const {
  if (FindIn(colors_, p) != colors_.end()) return true;
  const ShaderInfo* s = FindShader(shader_);
  return s && std::any_of(s->colors.begin(), s->colors.end(), [&](auto& kv) { return p == kv.first; });
}

float Material::GetFloat(const std::string& p) const {
  if (auto it = FindIn(floats_, p); it != floats_.end()) return it->second;
  if (const ShaderInfo* s = FindShader(shader_))
    for (auto& [k, v] : s->floats)
      if (p == k) return v;
  return 0.0f;
}

void Material::SetFloat(const std::string& p, float value) {
  if (auto it = FindIn(floats_, p); it != floats_.end())
    it->second = value;
  else
    floats_.emplace_back(p, value);
  ++version_;
}

bool Material::HasFloat(const std::string& p) const {
  if (FindIn(floats_, p) != floats_.end()) return true;
  const ShaderInfo* s = FindShader(shader_);
  return s && std::any_of(s->floats.begin(), s->floats.end(), [&](auto& kv) { return p == kv.first; });
}

// The shader table has no default textures, so null can mean undeclared, unset or set to null.
// HasTexture may be true while this returns null.
std::shared_ptr<Texture> Material::GetTexture(const std::string& p) const {
  if (auto it = FindIn(textures_, p); it != textures_.end()) return it->second;
  return nullptr;
}

// Setting null keeps the entry with an empty pointer instead of removing it.
void Material::SetTexture(const std::string& p, std::shared_ptr<Texture> value) {
  if (auto it = FindIn(textures_, p); it != textures_.end())
    it->second = std::move(value);
  else
    textures_.emplace_back(p, std::move(value));
  ++version_;
}

bool Material::HasTexture(const std::string& p) const {
  if (FindIn(textures_, p) != textures_.end()) return true;
  const ShaderInfo* s = FindShader(shader_);
  return s && std::any_of(s->textures.begin(), s->textures.end(), [&](const char* k) { return p == k; });
}

bool Material::HasProperty(const std::string& p) const { return HasColor(p) || HasFloat(p) || HasTexture(p); }

// ---- tweens ----------------------------------------------------------------------------------------

namespace {
// Reaches the material while it lives: through a weak pointer when it is shared (the usual case), else
// through the caller's promise that it outlives the tween.
std::function<Material*()> Reach(Material& m) {
  // Expired when no shared_ptr owns the material, for instance one on the stack.
  std::weak_ptr<Material> weak = m.weak_from_this();
  // Holding only a weak pointer means a running tween does not keep the material alive; once it is
  // freed, the function returns null.
  if (!weak.expired()) return [weak] { return weak.lock().get(); };
  Material* raw = &m;
  return [raw] { return raw; };
}
}  // namespace

Tween DOFloat(Material& material, const std::string& property, float to, float duration,
              const Component& owner) {
  auto reach = Reach(material);
  // Remembers the latest value so the getter still has something to return after the material is
  // gone. It sits behind a shared_ptr so that copies of the getter share it.
  auto last = std::make_shared<float>(material.GetFloat(property));
  return owner.runtime().tweens().ToFloat(
      [reach, property, last] {
        if (Material* m = reach()) *last = m->GetFloat(property);
        return *last;
      },
      [reach, property](float v) {
        if (Material* m = reach()) m->SetFloat(property, v);
      },
      to, duration, &owner, &material);
}

Tween DOColor(Material& material, const std::string& property, const Color& to, float duration,
              const Component& owner) {
  auto reach = Reach(material);
  auto last = std::make_shared<Color>(material.GetColor(property));
  return owner.runtime().tweens().ToColor(
      [reach, property, last] {
        if (Material* m = reach()) *last = m->GetColor(property);
        return *last;
      },
      [reach, property](const Color& c) {
        if (Material* m = reach()) m->SetColor(property, c);
      },
      to, duration, &owner, &material);
}

Tween DOFade(Material& material, float alpha, float duration, const Component& owner) {
  auto reach = Reach(material);
  auto last = std::make_shared<float>(material.color().a);
  return owner.runtime().tweens().ToFloat(
      [reach, last] {
        if (Material* m = reach()) *last = m->color().a;
        return *last;
      },
      [reach](float a) {
        if (Material* m = reach()) {
          // Rereads the colour on each step and replaces only its alpha, so changes made to red,
          // green or blue during the fade are kept.
          Color c = m->color();
          c.a = a;
          m->SetColor(c);
        }
      },
      alpha, duration, &owner, &material);
}

int DOKill(Runtime& runtime, const Material& material, bool complete) {
  // Matches by address, the same target key the three tween functions pass.
  return runtime.tweens().Kill(&material, complete);
}

}  // namespace engine
