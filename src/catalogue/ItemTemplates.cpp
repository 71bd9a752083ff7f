/*
 * Turns item template descriptions into scene object templates in two stages. Decoding parses the
 * bytes and plans meshes and textures with the shared geometry; finishing creates the objects and
 * materials through the runtime's ItemTemplateLibrary and wraps the root in an asset that owns it.
 * BuildItemTemplate runs planning and building in one call and hands back the bare root. Decoding
 * keeps away from the scene because it runs on a loader worker.
 */
#include "catalogue/ItemTemplates.h"

#include <array>
#include <stdexcept>

#include "catalogue/TemplateDesigns.h"
#include "catalogue/TemplateInternal.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Renderer.h"

namespace {

// What a loader worker hands to the main thread: the plan, meshes and textures made.
class TemplatePlanAsset : public engine::Asset {
 public:
  explicit TemplatePlanAsset(TemplatePlan p) : plan(std::move(p)) {}
  TemplatePlan plan;
};

const engine::Color kForm{0.93f, 0.91f, 0.88f, 1};
const engine::Color kSkinTone{0.96f, 0.84f, 0.76f, 1};

// The materials of one template, made when a part first needs them.
class TemplateMaterials {
 public:
  explicit TemplateMaterials(const TemplatePlan& plan) : plan_(plan) {}

  // Parts with the same slot share one material, so ten Primary parts make a single one. The
  // returned reference points into the cache and is valid only as long as this object.
  const std::shared_ptr<engine::Material>& Get(PartMaterial slot) {
    auto& m = made_[static_cast<size_t>(slot)];
    if (!m) m = Make(slot);
    return m;
  }
  // Emotions: the face with its eyes closed, beside the open one (PartMaterial::Face).
  const std::shared_ptr<engine::Material>& FaceClosed() {
    if (!faceClosed_) {
      faceClosed_ = Textured("face closed", plan_.faceClosedTexture);
      faceClosed_->SetRenderMode(engine::RenderMode::Transparent);
    }
    return faceClosed_;
  }

 private:
  std::shared_ptr<engine::Material> Standard(const std::string& role, const engine::Color& color) {
    auto m = std::make_shared<engine::Material>("Standard", plan_.description.type + " " + role);
    m->SetColor(color);
    return m;
  }
  std::shared_ptr<engine::Material> Textured(const std::string& role,
                                             std::shared_ptr<engine::Texture> texture,
                                             const engine::Color& color = engine::Color::White()) {
    auto m = Standard(role, color);
    m->SetMainTexture(std::move(texture));
    return m;
  }

  std::shared_ptr<engine::Material> Make(PartMaterial slot) {
    const TemplateDescription& d = plan_.description;
    switch (slot) {
      case PartMaterial::Primary: return Standard("primary", d.colors.primary);
      case PartMaterial::Secondary: return Standard("secondary", d.colors.secondary);
      case PartMaterial::Accent: return Standard("accent", d.colors.accent);
      case PartMaterial::Metal: {
        auto m = Standard("metal", d.colors.accent);
        m->SetFloat("_Metallic", 0.85f);
        m->SetFloat("_Glossiness", 0.8f);
        return m;
      }
      case PartMaterial::Lens: {
        // Clear lenses let the eyes show; sunglasses nearly hide them. Tinted in the secondary colour,
        // as the icons draw them.
        const engine::Color& a = d.colors.secondary;
        // A secondary channel of 0.6 becomes 0.21 at alpha 0.85 when the lens value is 0.5 or
        // more; below that it stays 0.6 at alpha 0.3.
        bool dark = d.Param("lens") >= 0.5f;
        auto m = Standard("lens", dark ? engine::Color{a.r * 0.35f, a.g * 0.35f, a.b * 0.35f, 0.85f}
                                       : engine::Color{a.r, a.g, a.b, 0.3f});
        m->SetRenderMode(engine::RenderMode::Transparent);
        m->SetFloat("_Glossiness", 0.9f);
        return m;
      }
      case PartMaterial::Hair: {
        auto m = Textured("hair", plan_.hairTexture, d.colors.primary);
        m->SetFloat("_Glossiness", 0.3f);
        return m;
      }
      case PartMaterial::Form: return Standard("stand", kForm);
      case PartMaterial::Skin: return Standard("skin", kSkinTone);
      case PartMaterial::Body: return Textured("body", plan_.bodyTexture);
      case PartMaterial::Face: {
        // The features only, over the skin of whoever wears them.
        auto m = Textured("face", plan_.faceTexture);
        m->SetRenderMode(engine::RenderMode::Transparent);
        return m;
      }
      case PartMaterial::Tinted: {
        auto m = Standard("beads", engine::Color::White());
        m->SetFloat("_Glossiness", 0.8f);
        return m;
      }
    }
    // A slot value outside the cases falls back to the primary look, so Get has a material to
    // return for it.
    return Standard("primary", d.colors.primary);
  }

  // Held by reference: the plan has to outlive this object, as it does within Build.
  const TemplatePlan& plan_;
  // Indexed by the slot's number; the size relies on Tinted being the last enumerator of
  // PartMaterial.
  std::array<std::shared_ptr<engine::Material>, static_cast<size_t>(PartMaterial::Tinted) + 1> made_;
  std::shared_ptr<engine::Material> faceClosed_;
};

// Type Bow5 gives "Bow5_item" or "Bow5_deco", the same endings that TemplateKey uses.
std::string TemplateName(const TemplateDescription& d) {
  return d.type + (d.kind == TemplateKind::Item ? "_item" : "_deco");
}

std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += (out.empty() ? "" : "; ") + p;
  return out;
}

}  // namespace

// ---- ItemTemplateAsset ------------------------------------------------------------------------------

ItemTemplateAsset::ItemTemplateAsset(engine::SceneObject* root, TemplateKind kind, ItemType category,
                                     int typeValue)
    : root_(root), kind_(kind), category_(category), typeValue_(typeValue) {}

// The asset owns the template's root, so dropping the last reference to the asset destroys the
// template. The live tables are given the root or its Item, not the asset, and so do not keep it
// alive.
ItemTemplateAsset::~ItemTemplateAsset() {
  if (engine::SceneObject* o = root_.get()) o->runtime().Destroy(o);
}

// Null for a display template, since Build adds an Item only to the wearable kind, and null once
// the root is gone.
Item* ItemTemplateAsset::item() const {
  engine::SceneObject* o = root_.get();
  return o ? o->GetComponent<Item>() : nullptr;
}

// ---- ItemTemplateLibrary ----------------------------------------------------------------------------

ItemTemplateLibrary::ItemTemplateLibrary(engine::Runtime& runtime)
    : runtime_(runtime), geometry_(std::make_shared<TemplateGeometry>()) {}

const std::shared_ptr<engine::AnimatorController>& ItemTemplateLibrary::controller() {
  if (!controller_) controller_ = engine::StandardAnimations::CharacterController();
  return controller_;
}

engine::SceneObject* ItemTemplateLibrary::Build(const TemplatePlan& plan) {
  const TemplateDescription& d = plan.description;
  engine::SceneObject* root = runtime_.CreateTemplate(TemplateName(d));
  TemplateMaterials materials(plan);
  std::vector<engine::SceneObject*> made;
  made.reserve(plan.nodes.size());
  for (const PlanNode& node : plan.nodes) {
    // A parent is an index into the nodes already made, so it has to stand before its children in
    // the plan; a negative index hangs the node on the root. With parents -1, 0, 0 the second and
    // third nodes both go under the first.
    engine::Transform* parent =
        node.parent >= 0 ? &made[static_cast<size_t>(node.parent)]->transform() : &root->transform();
    engine::SceneObject* o = runtime_.CreateObject(node.name, parent);
    o->transform().SetLocalPosition(node.position);
    o->transform().SetLocalRotation(node.rotation);
    o->transform().SetLocalScale(node.scale);
    // A node without a mesh still becomes an object, which keeps the indices in made equal to
    // those in the plan; no material is requested for it.
    if (node.mesh) o->AddComponent<engine::MeshRenderer>(node.mesh, materials.Get(node.material));
    made.push_back(o);
  }
  if (d.kind == TemplateKind::Deco) return root;

  Item* item = root->AddComponent<Item>();
  item->itemType = d.category;
  // itemType has to be set first, because SetTypeValue picks the field by it. In the other order a
  // skirt's value would land in hatType, as a new Item starts out as a Hat.
  item->SetTypeValue(d.typeValue);
  item->wearType = d.wear;
  item->itemId = d.itemId;
  item->typeGroup = d.typeGroup;
  item->isHideBody = d.hideBody;
  item->isHideUpperArm = d.hideUpperArm;
  item->isHideLowerArm = d.hideLowerArm;
  // Emotions are tested before the wear kind, so even a MaterialType emotion gets the two face
  // materials and not the body one.
  if (d.category == ItemType::Emotion) {
    item->mate = materials.Get(PartMaterial::Face);
    item->mateClose = materials.FaceClosed();
  } else if (d.wear == WearType::MaterialType) {
    item->mate = materials.Get(PartMaterial::Body);
  }
  item->hairTex = plan.hairTexture;
  if (d.wear == WearType::AdvancedType) {
    // Item::Update reports an AdvancedType item without an animator every frame, so anim has to be
    // set here.
    auto* animator = root->AddComponent<engine::Animator>();
    animator->controller = controller();
    item->anim = animator;
  }
  auto* attachment = root->AddComponent<ItemAttachment>();
  attachment->holder = d.holder;
  attachment->bone = d.bone;
  return root;
}

// ---- loading ----------------------------------------------------------------------------------------

void RegisterTemplateAssets(engine::ContentLoader& loader, engine::Runtime& runtime) {
  ItemTemplateLibrary* library = &runtime.Extension<ItemTemplateLibrary>();
  // The decode step shares ownership of the geometry, so a decode still running keeps it alive by
  // itself. The finish step holds a bare library pointer and needs the library to be there when it
  // runs.
  std::shared_ptr<TemplateGeometry> geometry = library->sharedGeometry();
  engine::AssetTypeDesc desc;
  desc.decode = [geometry](const std::string& key, std::string bytes) -> std::shared_ptr<engine::Asset> {
    std::vector<std::string> problems;
    std::optional<TemplateDescription> d = ParseTemplateDescription(bytes, problems);
    if (!d) throw std::runtime_error("bad item template description: " + JoinProblems(problems));
    return std::make_shared<TemplatePlanAsset>(geometry->Plan(*d));
  };
  desc.finish = [library](std::shared_ptr<engine::Asset> decoded) -> std::shared_ptr<engine::Asset> {
    auto* planned = dynamic_cast<TemplatePlanAsset*>(decoded.get());
    if (!planned) return nullptr;
    const TemplateDescription& d = planned->plan.description;
    return std::make_shared<ItemTemplateAsset>(library->Build(planned->plan), d.kind, d.category,
                                               d.typeValue);
  };
  desc.extensions = {".json"};
  // Registered under the finished type: callers ask for ItemTemplateAsset, while the plan asset
  // only passes from decode to finish.
  loader.RegisterType<ItemTemplateAsset>(std::move(desc));
}

void RegisterTemplateAssets(engine::Runtime& runtime) { RegisterTemplateAssets(runtime.content(), runtime); }

// Plans and builds on the calling thread. No ItemTemplateAsset owns the result, so destroying the
// root is left to the caller. A standard exception from either step is logged and becomes a null
// result.
engine::SceneObject* BuildItemTemplate(engine::Runtime& runtime, const TemplateDescription& description) {
  ItemTemplateLibrary& library = runtime.Extension<ItemTemplateLibrary>();
  try {
    return library.Build(library.geometry().Plan(description));
  } catch (const std::exception& e) {
    engine::Log::Error("Item template " + TemplateName(description) + ": " + e.what());
    return nullptr;
  }
}

// Makes a new material on each call, without the library or a scene object, and transparent like
// the Face slot of a template.
std::shared_ptr<engine::Material> BuildPlainFace() {
  TemplateDescription d;
  d.category = ItemType::Emotion;
  d.family = "face";
  d.type = "EmotionBase";
  d.colors = {{0.24f, 0.16f, 0.12f, 1}, {0.78f, 0.33f, 0.38f, 1}, {1, 0.6f, 0.65f, 1}};
  auto m = std::make_shared<engine::Material>("Standard", "plain face");
  m->SetMainTexture(template_detail::FaceTexture(d, false));
  m->SetRenderMode(engine::RenderMode::Transparent);
  return m;
}

// Takes the designed Hair2 wearable and replaces only its item id, so samples with different ids
// are otherwise built alike. Null when the template could not be built.
Item* BuildHair2Sample(engine::Runtime& runtime, int itemId) {
  const int hair2 = static_cast<int>(HairType::Hair2);
  TemplateDescription d = DesignTemplate(ItemType::Hair, hair2, TemplateKind::Item);
  d.itemId = itemId;
  engine::SceneObject* root = BuildItemTemplate(runtime, d);
  return root ? root->GetComponent<Item>() : nullptr;
}

Item* BuildHair2Sample(engine::Runtime& runtime) {
  return BuildHair2Sample(runtime, DefaultItemId(ItemType::Hair, static_cast<int>(HairType::Hair2)));
}
