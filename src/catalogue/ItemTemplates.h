// The item templates: every item's display object (the "deco" a shelf shows) and wearable template
// (the "item" whose root carries the Item component), built from the descriptions under
// content/templates/<folder>/ (catalogue/TemplateDescription.h).
//
//   RegisterTemplateAssets(runtime);                               // once, on runtime.content()
//   runtime.content().LoadAsync<ItemTemplateAsset>("templates/hats/Bow5_item",
//       [](std::shared_ptr<ItemTemplateAsset> t) { if (t) Item* bow = t->item(); ... });
//
// The description is read and its meshes and textures made on a loader worker; the objects are made
// on the main thread inside Pump, with Runtime::CreateTemplate. A template lives as long as its asset:
// when the loader forgets the key (its last Release) and nobody holds the asset any more, the template
// is destroyed at the end of that frame, and handles to it read as empty. Copies made with Instantiate
// are the caller's.
//
// Meshes and textures are shared between templates made from the same shape family and parameters,
// so a level's 150 or so templates cost far fewer meshes. Treat them, and the templates' materials,
// as read-only: they are shared by every copy.
//
// A description that does not parse or names nothing fails the load: the request completes with
// nothing and the loader logs one error naming the key and every problem.
#pragma once

#include <memory>

#include "catalogue/Item.h"
#include "catalogue/TemplateDescription.h"
#include "catalogue/TemplateGeometry.h"
#include "engine/Content.h"
#include "engine/Handle.h"

namespace engine {
class AnimatorController;
class Runtime;
class SceneObject;
}  // namespace engine

class ItemTemplateAsset : public engine::Asset {
 public:
  ItemTemplateAsset(engine::SceneObject* root, TemplateKind kind, ItemType category, int typeValue);
  ~ItemTemplateAsset() override;

  // The template's root; null once it was destroyed (by this asset or by the runtime's end).
  engine::SceneObject* root() const { return root_.get(); }
  // The wearable template's Item; null for displays.
  Item* item() const;
  TemplateKind kind() const { return kind_; }
  ItemType category() const { return category_; }
  int typeValue() const { return typeValue_; }

 private:
  engine::Handle<engine::SceneObject> root_;
  TemplateKind kind_;
  ItemType category_;
  int typeValue_;
};

// Per runtime (Runtime::Extension): the mesh and texture caches and the controller animated garments
// share. Main thread, except geometry(), which is safe anywhere.
class ItemTemplateLibrary {
 public:
  explicit ItemTemplateLibrary(engine::Runtime& runtime);

  TemplateGeometry& geometry() { return *geometry_; }
  const std::shared_ptr<TemplateGeometry>& sharedGeometry() const { return geometry_; }
  // The standard character controller every animated garment plays, made on first use.
  const std::shared_ptr<engine::AnimatorController>& controller();
  // Makes the template a plan describes, named after the description ("Bow5_item").
  engine::SceneObject* Build(const TemplatePlan& plan);

 private:
  engine::Runtime& runtime_;
  std::shared_ptr<TemplateGeometry> geometry_;
  std::shared_ptr<engine::AnimatorController> controller_;
};

// Teaches `loader` to make ItemTemplateAsset, building into `runtime`. The loader must not outlive
// the runtime (the runtime's own loader never does).
void RegisterTemplateAssets(engine::ContentLoader& loader, engine::Runtime& runtime);
void RegisterTemplateAssets(engine::Runtime& runtime);

// Builds a template at once, on the main thread, without the content loader. The caller owns it
// (Runtime::Destroy). Null, with the error logged, for a family its category does not have.
engine::SceneObject* BuildItemTemplate(engine::Runtime& runtime, const TemplateDescription& description);

// A plain, friendly face (dot eyes, a smile) for a head that wears no emotion: its features only, so
// the head's skin shows round them.
std::shared_ptr<engine::Material> BuildPlainFace();

// The wearable template of HairType Hair2, built directly so that it is there whatever the content
// holds (GameConfig.hair2Sample); `itemId` should be the Hair2 record's. Returns the root's Item.
Item* BuildHair2Sample(engine::Runtime& runtime, int itemId);
Item* BuildHair2Sample(engine::Runtime& runtime);
