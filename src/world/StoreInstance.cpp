// Instantiating a store layout: the objects, their meshes, sprites, texts, colliders and navigation
// sources, then the world components its roles name, wired into the map manager and the camera rig.
#include <functional>
#include <map>

#include "characters/FeedbackArt.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapePainter.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "catalogue/StageMap.h"
#include "world/CameraController.h"
#include "world/MapManager.h"
#include "world/PerformStage.h"
#include "world/Salons.h"
#include "world/Shelf.h"
#include "world/StoreLayout.h"
#include "world/Wall.h"

namespace {

// All the meshes are built on the first call and kept for the program's life. A name that matches
// none of the others gives the box.
std::shared_ptr<engine::Mesh> ShapeMesh(const std::string& shape) {
  // Unit shapes shared by every object, so equal shapes with equal materials draw as one batch.
  static auto box = engine::MeshBuilder::Box({1, 1, 1});
  static auto cylinder = engine::MeshBuilder::Cylinder(0.5f, 1.0f, 24);
  static auto sphere = engine::MeshBuilder::Sphere(0.5f, 20, 12);
  static auto cone = engine::MeshBuilder::Cone(0.5f, 1.0f, 24);
  static auto disc = engine::MeshBuilder::Disc(0.5f, 0.0f, 40);
  static auto ring = engine::MeshBuilder::Disc(0.5f, 0.4f, 48);
  static auto quad = engine::MeshBuilder::Quad({1, 1});
  if (shape == "cylinder") return cylinder;
  if (shape == "sphere") return sphere;
  if (shape == "cone") return cone;
  if (shape == "disc") return disc;
  if (shape == "ring") return ring;
  if (shape == "quad") return quad;
  return box;
}

std::shared_ptr<engine::Sprite> MakeSprite(const engine::ShapePainter& p, const std::string& name) {
  auto sprite = engine::Sprite::FromTexture(p.ToTexture(name), name);
  sprite->pixelsPerUnit = static_cast<float>(p.width());  // one unit across
  return sprite;
}

// The floor-ring and icon pictures, painted once.
std::shared_ptr<engine::Sprite> StoreSprite(const std::string& name) {
  // Keeps each picture by name, so all shelves share one sprite object per picture and a change to
  // it shows on every one of them.
  static std::map<std::string, std::shared_ptr<engine::Sprite>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  std::shared_ptr<engine::Sprite> sprite;
  if (name == "circle" || name == "circlePink") {
    const engine::Color edge = name == "circle" ? engine::Color{1, 1, 1, 1} : engine::Color{0.98f, 0.22f, 0.82f, 1};
    engine::ShapePainter p(128, 24);
    p.Circle({12, 12}, 11, {edge.r, edge.g, edge.b, 0.22f});
    p.Ring({12, 12}, 10.6f, 1.4f, edge);
    sprite = MakeSprite(p, "store_" + name);
  } else if (name == "ad") {
    engine::ShapePainter p(128, 24);
    p.RoundRect({2, 4}, {22, 20}, 4, {0.55f, 0.36f, 0.96f, 1});
    p.Polygon({{9, 8}, {17, 12}, {9, 16}}, engine::Color::White());
    sprite = MakeSprite(p, "store_ad");
  } else {
    sprite = DrawFeedbackArt(FeedbackArt::Coin);
    sprite->pixelsPerUnit = 128;
  }
  cache[name] = sprite;
  return sprite;
}

// Turns the layout tree into objects in two passes. Make walks the tree, creates the objects and
// lists them in made; WireRoles then goes through that list and adds the components their roles
// ask for. map and camera may be null, in which case the wiring that needs them is left out.
struct Builder {
  engine::Runtime& rt;
  MapManager* map;
  CameraController* camera;
  BuiltStore out;
  // Equal looks share one material; rings get their own, since each shelf drives its own arc.
  std::map<std::tuple<std::string, float, float, float, float, bool>, std::shared_ptr<engine::Material>>
      materials;
  // One created object. node points into the layout, which must outlive the builder; owner is the
  // index in made of the nearest enclosing station, or -1 outside one.
  struct Made {
    const LayoutNode* node;
    engine::SceneObject* object;
    int owner;
  };
  std::vector<Made> made;

  // Builds a material from the node's shader, colour and outline flag, or returns the one already
  // made for the same look. Alpha below 1 makes it transparent.
  std::shared_ptr<engine::Material> MaterialFor(const LayoutNode& n) {
    auto make = [&] {
      auto m = std::make_shared<engine::Material>(n.shader, n.name);
      m->SetColor(n.color);
      if (n.color.a < 1) m->SetRenderMode(engine::RenderMode::Transparent);
      if (!n.outline) m->SetSurfaceLook();
      return m;
    };
    if (n.role == "ring") return make();
    // The name is not part of the key, so a shared material carries the name of the first node
    // that asked for it.
    auto key = std::make_tuple(n.shader, n.color.r, n.color.g, n.color.b, n.color.a, n.outline);
    auto& slot = materials[key];
    if (!slot) slot = make();
    return slot;
  }

  // Sorting order by role; a role not in the table gets 0. The pink circle is absent because
  // Shelf::Setup switches the base circle to that layer.
  static int FloorLayer(const std::string& role) {
    static const std::map<std::string, int> kLayers = {
        {"backupCircle", floor_layer::kWhiteCircle}, {"activeCircle", floor_layer::kActiveCircle},
        {"ring", floor_layer::kRing},                {"goldIcon", floor_layer::kGoldIcon},
        {"adIcon", floor_layer::kAdIcon},            {"priceText", floor_layer::kPriceText}};
    auto it = kLayers.find(role);
    return it == kLayers.end() ? 0 : it->second;
  }

  // Creates the object for one node with its parts, then its children, depth first. The object
  // stays active even if the node is marked inactive; InstantiateStoreLayout switches it off at
  // the end.
  void Make(const LayoutNode& n, engine::Transform* parent, int owner) {
    engine::SceneObject* o = rt.CreateObject(n.name.empty() ? "Object" : n.name, parent);
    const int floorLayer = FloorLayer(n.role);
    o->tag = n.tag;
    o->layer = n.layer;
    o->transform().SetLocalPosition(n.position);
    o->transform().SetLocalEulerAngles(n.rotation);
    o->transform().SetLocalScale(n.scale);
    if (!n.shape.empty())
      o->AddComponent<engine::MeshRenderer>(ShapeMesh(n.shape), MaterialFor(n))->sortingOrder = floorLayer;
    if (!n.sprite.empty()) {
      auto* s = o->AddComponent<engine::SpriteRenderer>(StoreSprite(n.sprite));
      s->color = n.color;
      s->sortingOrder = floorLayer;
    }
    if (n.text) {
      auto* t = o->AddComponent<engine::TextMesh>(n.text->value);
      t->sortingOrder = floorLayer;
      t->fontSize = 10;
      t->characterSize = n.text->size;
      t->color = n.text->color;
      t->anchor = engine::TextAnchor::MiddleCenter;
      t->alignment = engine::TextAlignment::Center;
    }
    if (n.collider) {
      auto* c = o->AddComponent<engine::BoxCollider>(n.collider->size);
      c->center = n.collider->center;
      c->isTrigger = n.collider->trigger;
    }
    if (!n.nav.empty()) {
      auto* s = o->AddComponent<engine::NavMeshSource>();
      s->kind = n.nav == "walkable" ? engine::NavMeshSourceKind::Walkable : engine::NavMeshSourceKind::Obstacle;
      ++out.navSources;
    }
    // An index, not a reference: the recursive calls below grow made and may move its elements. It
    // is also the owner number the children's parts are filed under.
    const int self = static_cast<int>(made.size());
    made.push_back({&n, o, owner});
    const bool station = n.role == "shelf" || n.role == "hairSalon" || n.role == "skinSalon";
    // A station's descendants belong to it, and a station nested inside another starts its own
    // group. Under any other node the owner passes through, so a part may lie several levels deep.
    for (const LayoutNode& c : n.children) Make(c, &o->transform(), station ? self : owner);
  }

  // The part of the given role under station `owner`, or null.
  engine::SceneObject* Part(int owner, const std::string& role) const {
    // The first match in layout order wins. Owners are compared exactly, so shelves can use the
    // same role names without getting each other's parts.
    for (const Made& m : made)
      if (m.owner == owner && m.node->role == role) return m.object;
    return nullptr;
  }

  MapManager::ShelfList* Line(const std::string& name) {
    if (!map) return nullptr;
    // Keys must match the layout's spelling, shoeShelkList included. Pointers to members keep the
    // static table free of any particular map.
    static const std::map<std::string, MapManager::ShelfList MapManager::*> lines = {
        {"skirtShelfList", &MapManager::skirtShelfList},     {"shoeShelkList", &MapManager::shoeShelkList},
        {"shirtShelfList", &MapManager::shirtShelfList},     {"headphoneShelfList", &MapManager::headphoneShelfList},
        {"muShelfList", &MapManager::muShelfList},           {"noShelfList", &MapManager::noShelfList},
        {"hairShelfList", &MapManager::hairShelfList},       {"emotionShelfList", &MapManager::emotionShelfList},
        {"dressShelfList", &MapManager::dressShelfList},     {"bagShelfList", &MapManager::bagShelfList},
        {"wingShelfList", &MapManager::wingShelfList},       {"necklaceShelfList", &MapManager::necklaceShelfList},
        {"scarfShelfList", &MapManager::scarfShelfList},     {"glassShelfList", &MapManager::glassShelfList},
    };
    auto it = lines.find(name);
    return it == lines.end() ? nullptr : &(map->*(it->second));
  }

  // Passes null through, so a part the layout lacks becomes an empty field rather than a crash.
  template <class T>
  static T* Get(engine::SceneObject* o) {
    return o ? o->GetComponent<T>() : nullptr;
  }

  // Returns the very material the ring's renderer draws with, so setting the arc on it shows on
  // the floor. MaterialFor gave this ring one of its own.
  static std::shared_ptr<engine::Material> RingMaterial(engine::SceneObject* ring) {
    auto* r = Get<engine::MeshRenderer>(ring);
    return r ? r->sharedMaterial() : nullptr;
  }

  void WireShelf(int i, engine::SceneObject* o, const LayoutNode& n) {
    auto* shelf = o->AddComponent<Shelf>();
    shelf->itemHold = Part(i, "itemHold");
    shelf->steppingStone = Part(i, "steppingStone");
    shelf->cubeDeco = Get<engine::MeshRenderer>(Part(i, "cubeDeco"));
    shelf->radialMat = RingMaterial(Part(i, "ring"));
    shelf->backupCircle = Get<engine::SpriteRenderer>(Part(i, "backupCircle"));
    shelf->activeCircle = Get<engine::SpriteRenderer>(Part(i, "activeCircle"));
    shelf->adIcon = Part(i, "adIcon");
    shelf->goldIcon = Part(i, "goldIcon");
    shelf->priceTxt = Get<engine::TextMesh>(Part(i, "priceText"));
    shelf->whiteCircle = StoreSprite("circle");
    shelf->pinkCircle = StoreSprite("circlePink");
    // Nothing is on offer until the level's set-up fills the shelf.
    if (shelf->adIcon) shelf->adIcon->SetActive(false);
    if (shelf->goldIcon) shelf->goldIcon->SetActive(false);
    // Shelves join their line in layout order. A shelf whose line is unknown is still wired and
    // counted but is in none of the map's lists.
    if (MapManager::ShelfList* line = Line(n.Setting("line"))) line->push_back(shelf);
    ++out.shelves;
  }

  void WireSalon(int i, SalonStation& s) {
    s.steppingStone = Part(i, "steppingStone");
    s.radialMat = RingMaterial(Part(i, "ring"));
    s.backupCircle = Part(i, "backupCircle");
  }

  // Runs after the whole tree is made, because a station's parts come after it in made. A node has
  // one role, so the branches exclude one another, and plain parts such as the ring match none and
  // are picked up by their station.
  void WireRoles() {
    for (int i = 0; i < static_cast<int>(made.size()); ++i) {
      const LayoutNode& n = *made[i].node;
      engine::SceneObject* o = made[i].object;
      const std::string& role = n.role;
      if (role == "shelf") {
        WireShelf(i, o, n);
      } else if (role == "hairSalon") {
        WireSalon(i, *o->AddComponent<HairSalon>());
        ++out.hairDesks;
      } else if (role == "skinSalon") {
        auto* s = o->AddComponent<SkinSalon>();
        WireSalon(i, *s);
        s->glass = Part(i, "glass");
        if (map) map->skinSsalonList.push_back(s);
        ++out.skinCapsules;
      } else if (role == "wall") {
        auto* w = o->AddComponent<Wall>();
        w->render = o->GetComponent<engine::MeshRenderer>();
        for (engine::Transform* c : o->transform().children()) w->listChildRen.push_back(c->gameObject());
      } else if (role == "zone" && map) {
        // Any zone name other than shop or stage sets the ceremony zone.
        const std::string zone = n.Setting("zone");
        (zone == "shop" ? map->shopZone : zone == "stage" ? map->stageZone : map->ceremonyZone) = o;
      } else if (role == "door" && map) {
        map->door = o;
      } else if (role == "gate" && map) {
        (n.Setting("index") == "1" ? map->gate1Render : map->gate2Render) = o;
      } else if (role == "point") {
        const std::string name = n.Setting("name");
        out.points[name] = o;
        if (!map) continue;
        // Taken once in world space: moving the object later does not move the catwalk or perform
        // points, while initPos, doorCheckPos and waitRoomCull keep the object itself.
        const engine::Vector3 at = o->transform().position();
        if (name == "initPos") map->initPos = o;
        else if (name == "doorCheckPos") map->doorCheckPos = o;
        else if (name == "waitRoomCull") map->waitRoomCull = o;
        else if (name == "startCatwalkPos") map->startCatwalkPos = at;
        else if (name == "performPos") map->performPos = at;
        else if (name == "endCatwalkPos") map->endCatwalkPos = at;
      } else if (role == "station") {
        const std::string name = n.Setting("name");
        out.stations[name] = o;
        // The node's own local numbers are stored, not the world position used for points above.
        if (camera) Station(name) = CameraPos{n.position, n.rotation, 1};
      } else if (role == "podium") {
        // Ranks start at 1, and the nodes may come in any order: rank 3 first makes the list three
        // long and fills index 2, leaving 0 and 1 for later. std::stoi throws on a rank that is
        // not a number.
        const int rank = std::stoi(n.Setting("rank"));
        if (static_cast<int>(out.podiumPlaces.size()) < rank) out.podiumPlaces.resize(rank);
        out.podiumPlaces[rank - 1] = o;
      } else if (role == "curtain") {
        (n.Setting("side") == "left" ? out.curtainLeft : out.curtainRight) = o;
      }
    }
  }

  CameraPos& Station(const std::string& name) {
    static const std::map<std::string, CameraPos CameraController::*> stations = {
        {"mainCamStat", &CameraController::mainCamStat},
        {"mainCamCabinStat", &CameraController::mainCamCabinStat},
        {"mainCamSalonStat", &CameraController::mainCamSalonStat},
        {"mainCamSkinSalonStat", &CameraController::mainCamSkinSalonStat},
        {"preStageCamHolderStat", &CameraController::preStageCamHolderStat},
        {"stageCamHolderStat", &CameraController::stageCamHolderStat},
        {"preCeremonyCamHolderStat", &CameraController::preCeremonyCamHolderStat},
        {"ceremonyCamHolderStat", &CameraController::ceremonyCamHolderStat},
        {"preCeremonyMainCamStat", &CameraController::preCeremonyMainCamStat},
        {"ceremonyMainCamStat", &CameraController::ceremonyMainCamStat},
    };
    // at() throws on an unknown name, so a misspelled camera station stops the build instead of
    // being skipped as an unknown shelf line is.
    return camera->*(stations.at(name));
  }
};

}  // namespace

// Builds the objects, wires the roles, then applies the inactive flags, in that order. The outcome
// is returned and also left in StorePlaces, where code that has only the runtime can find it.
BuiltStore InstantiateStoreLayout(engine::Runtime& runtime, const StoreLayout& layout, engine::Transform* parent,
                                  MapManager* map, CameraController* camera) {
  Builder b{runtime, map, camera, {}, {}, {}};
  engine::SceneObject* root = runtime.CreateObject(layout.name.empty() ? "Store" : layout.name, parent);
  b.out.root = root;
  for (const LayoutNode& n : layout.objects) b.Make(n, &root->transform(), -1);
  b.WireRoles();
  // Inactive objects last, so every component above saw its object active once and is wired.
  for (const auto& m : b.made)
    if (!m.node->active) m.object->SetActive(false);
  runtime.Extension<StorePlaces>().built = b.out;
  return b.out;
}

// The layout must be instantiated first, as the build draws on the sources that Make attached.
bool BuildStoreNavMesh(engine::Runtime& runtime) {
  engine::NavMeshBuildSettings settings;
  // The stage and ceremony zones are inactive while shopping, but their floors are walked later.
  settings.includeInactive = true;
  return runtime.Extension<engine::NavigationWorld>().Build(settings);
}

// Gives the stage map a PerformStage if it has none and turns its markers into moving items. A
// second call on the same map adds nothing, since marked objects that already have an item are
// passed over.
void AttachStageMovers(engine::SceneObject& stageMap) {
  auto* stage = stageMap.GetComponent<PerformStage>();
  if (!stage) stage = stageMap.AddComponent<PerformStage>();
  for (StageMapMover* marker : stageMap.GetComponentsInChildren<StageMapMover>(true)) {
    engine::SceneObject* o = marker->gameObject();
    if (o->GetComponent<BackgroundItem>()) continue;
    BackgroundItem* item = nullptr;
    if (marker->kind == "cloud") item = o->AddComponent<BgItem_Cloud>();
    else if (marker->kind == "ferrisWheel") item = o->AddComponent<BgItem_FerrisWheel>();
    else if (marker->kind == "skyTrain") item = o->AddComponent<BgItem_SkyTrain>();
    if (item) stage->listItem.push_back(item);
  }
}
