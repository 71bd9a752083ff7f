// Helpers for the item template tests: a bounded pump of the runtime's content loader, and what a
// built template looks like (its renderers, bounds and a signature of its look).
#pragma once

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "catalogue/ItemTemplates.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Renderer.h"

namespace item_template_test {

// Runs frames until `done` holds; false when it still does not after about `seconds` of real time.
inline bool PumpUntil(engine::Runtime& rt, const std::function<bool()>& done, double seconds = 120) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    rt.Frame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

inline std::vector<engine::MeshRenderer*> Renderers(engine::SceneObject& root) {
  return root.GetComponentsInChildren<engine::MeshRenderer>(true);
}

// World-space bounds of every renderer under `root`.
inline engine::Bounds RendererBounds(engine::SceneObject& root) {
  engine::Bounds b;
  for (engine::MeshRenderer* r : Renderers(root))
    if (!r->localBounds().empty) b.Encapsulate(r->bounds());
  return b;
}

inline std::set<const engine::Mesh*> Meshes(engine::SceneObject& root) {
  std::set<const engine::Mesh*> out;
  for (engine::MeshRenderer* r : Renderers(root)) out.insert(r->mesh.get());
  return out;
}

inline std::string Hex(const engine::Color& c) {
  return ColorToHex(c) + std::to_string(static_cast<int>(c.a * 100));
}

// What a player can tell apart: every mesh with the colour and picture it is drawn with, and the
// materials and texture the item hands to its wearer.
inline std::string LookSignature(engine::SceneObject& root) {
  std::set<std::string> parts;
  for (engine::MeshRenderer* r : Renderers(root)) {
    auto m = r->sharedMaterial();
    auto tex = m ? m->mainTexture() : nullptr;
    parts.insert((r->mesh ? r->mesh->name : "") + "@" + (m ? Hex(m->color()) : "") + "@" +
                 (tex ? tex->name : ""));
  }
  std::string out;
  for (const std::string& p : parts) out += p + ";";
  if (Item* item = root.GetComponent<Item>()) {
    if (item->mate && item->mate->mainTexture()) out += "mate:" + item->mate->mainTexture()->name + ";";
    if (item->hairTex) out += "hairTex:" + item->hairTex->name + ";";
  }
  return out;
}

}  // namespace item_template_test
