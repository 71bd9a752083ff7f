// What a template description turns into before any scene object exists: a plan of nodes (bones and
// mesh parts with their local poses) and the generated textures. Planning makes the meshes and
// textures, which is the slow part, so it runs on a content worker; building the objects from a plan
// (ItemTemplates.cpp) is quick and happens on the main thread.
//
// Meshes and textures are cached by what they are made from (a family's part and its parameters, a
// texture's pattern and colours): templates that share a shape share its meshes, whichever thread
// planned them. Cached assets are shared data; never edit one.
//
// Spaces. A rigid model (ModelType) is laid out in the space of the bone its holder follows (a hat
// in the head bone's: the joint at the top of the neck, the head's centre 9 cm above it), so its root
// goes on the holder with zero offset. An animated garment (AdvancedType) stands on the figure's
// origin and carries the bones it needs, named and placed as Figure's skeleton of a 1.6 m figure, with
// its parts under them; the standard character controller then moves them with the wearer's body. A
// display ("deco") stands on its own origin, the shelf's surface: a base plate (and a pole for
// "pedestal") under "Display", which holds "Mannequin" (per stand a head, bust, torso or legs of that
// figure, on a stem when the item hangs lower) and "Item" (the wearable's parts, where the figure
// wears them on it). The two are scaled together so the largest side fits description.display.fit:
// the item keeps its size against the mannequin, as worn.
//
// Textures made in code have their first row at v = 0. Face textures (emotions) are 128 x 64 and laid
// out for a round head whose u runs once around from +x through the front (+z, u = 0.25), v from the
// chin pole (0) to the crown (1), as MeshBuilder::Sphere maps it; prints are 64 x 64 and tile.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/TemplateDescription.h"
#include "engine/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

// Which of a template's materials a part is drawn with.
enum class PartMaterial { Primary, Secondary, Accent, Metal, Lens, Hair, Form, Skin, Body, Face, Tinted };

struct PlanNode {
  std::string name;
  int parent = -1;  // index into TemplatePlan::nodes; -1 for the root
  engine::Vector3 position{0, 0, 0};
  engine::Quaternion rotation{1, 0, 0, 0};
  engine::Vector3 scale{1, 1, 1};
  std::shared_ptr<engine::Mesh> mesh;  // none for bones and grouping nodes
  PartMaterial material = PartMaterial::Primary;
};

struct TemplatePlan {
  TemplateDescription description;
  std::vector<PlanNode> nodes;                   // parents before children
  std::shared_ptr<engine::Texture> bodyTexture;  // prints: the body material's texture
  std::shared_ptr<engine::Texture> faceTexture;  // emotions
  std::shared_ptr<engine::Texture> faceClosedTexture;
  std::shared_ptr<engine::Texture> hairTexture;  // hairs
};

class TemplateGeometry {
 public:
  // Any thread. Throws std::invalid_argument for a description whose family is not one of its
  // category's (ParseTemplateDescription never gives such a description).
  TemplatePlan Plan(const TemplateDescription& description);

  // Cached meshes and textures some template still holds.
  int cachedMeshCount() const;
  int cachedTextureCount() const;

  // The cached mesh made under `key`, made by `make` the first time. Any thread; when two threads make
  // the same key at once, both get the first one stored. The cache holds its entries weakly: a mesh
  // lives as long as a template uses it, so a long career does not keep every shape it ever showed.
  template <class Make>
  std::shared_ptr<engine::Mesh> Mesh(const std::string& key, Make&& make) {
    return Cached(meshes_, meshSweepAt_, key, std::forward<Make>(make));
  }
  template <class Make>
  std::shared_ptr<engine::Texture> Texture(const std::string& key, Make&& make) {
    return Cached(textures_, textureSweepAt_, key, std::forward<Make>(make));
  }

 private:
  template <class T>
  using Cache = std::map<std::string, std::weak_ptr<T>>;

  template <class T, class Make>
  std::shared_ptr<T> Cached(Cache<T>& cache, size_t& sweepAt, const std::string& key, Make&& make) {
    {
      std::lock_guard lock(mutex_);
      if (auto it = cache.find(key); it != cache.end())
        if (std::shared_ptr<T> live = it->second.lock()) return live;
    }
    std::shared_ptr<T> made = make();
    if (made) made->name = key;
    std::lock_guard lock(mutex_);
    std::weak_ptr<T>& slot = cache[key];
    if (std::shared_ptr<T> other = slot.lock()) return other;
    slot = made;
    // Forgotten entries are dropped now and then, so the map stays near the size of what is held.
    if (cache.size() >= sweepAt) {
      std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
      sweepAt = 2 * cache.size() + 64;
    }
    return made;
  }

  template <class T>
  int LiveCount(const Cache<T>& cache) const;

  mutable std::mutex mutex_;
  Cache<engine::Mesh> meshes_;
  Cache<engine::Texture> textures_;
  size_t meshSweepAt_ = 64, textureSweepAt_ = 64;
};

// Rest position of a figure bone relative to the figure's origin, for a 1.6 m figure.
engine::Vector3 BoneRestPosition(const std::string& bone);
