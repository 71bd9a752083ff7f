// The item pages: for every item of a category its icon, its display template on a store shelf, and
// its wearable template on the game's own figure from the front and from three quarters.
//
// One hidden window draws an item block a frame: three cameras side by side, each looking at its own
// subject (the shelf, the front figure, the turned figure), placed far enough apart that no camera
// sees another's. The icon is the packaged picture itself.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/Item.h"
#include "catalogue/ItemCategories.h"
#include "catalogue/ItemTemplates.h"
#include "catalogue/ScriptableData.h"
#include "catalogue/TemplateDesigns.h"
#include "characters/Character.h"
#include "characters/CharacterFigure.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "lookbook/Lookbook.h"
#include "lookbook/Sheet.h"
#include "services/ServiceRuntime.h"

namespace fs = std::filesystem;
using engine::Bounds;
using engine::Color;
using engine::Vector3;

namespace lookbook {
namespace {

constexpr float kStep = 1.0f / 1000;  // frames advance the clock this little: no blink, no walk-off
const Vector3 kShelfAt{0, 0, 0}, kFrontAt{30, 0, 0}, kTurnedAt{60, 0, 0};
constexpr float kTurn = -35;  // degrees the second figure is turned, as the outfit previews do

// Wings are worn on the back: their second view is three quarters from behind.
bool SeenFromBehind(ItemType category) { return category == ItemType::Wing; }
constexpr Rgb8 kPage{246, 243, 240}, kInk{60, 44, 56}, kSoftInk{130, 116, 126};
const Color kShelfSky{0.87f, 0.90f, 0.95f, 1}, kStudioSky{0.99f, 0.90f, 0.93f, 1};

struct Entry {
  ItemType category = ItemType::Hat;
  std::string type;
  int value = 0;
  std::function<engine::SceneObject*()> deco;
  std::function<Item*()> item;
};

std::shared_ptr<engine::Material> Paint(const Color& c) {
  auto m = std::make_shared<engine::Material>("Standard", "lookbook");
  m->SetColor(c);
  m->SetFloat("_Glossiness", 0.15f);
  return m;
}

engine::SceneObject* Piece(engine::Runtime& rt, const char* name, engine::Transform* under,
                           std::shared_ptr<engine::Mesh> mesh, const Color& c, const Vector3& at,
                           const Vector3& scale = {1, 1, 1}) {
  engine::SceneObject* o = rt.CreateObject(name, under);
  o->transform().SetLocalPosition(at);
  o->transform().SetLocalScale(scale);
  o->AddComponent<engine::MeshRenderer>(std::move(mesh), Paint(c));
  return o;
}

// Every renderer under `root` that is not on its way out.
Bounds LiveBounds(engine::SceneObject& root) {
  Bounds b;
  for (engine::MeshRenderer* r : root.GetComponentsInChildren<engine::MeshRenderer>(false))
    if (!r->gameObject()->IsDestroyPending() && !r->localBounds().empty) b.Encapsulate(r->bounds());
  return b;
}

// The part of the body an item of the category is judged on, in the figure's space (y up from its
// feet), so that material items, which add no mesh, are framed too.
Bounds BodyRegion(ItemType category) {
  auto span = [](float y0, float y1, float half) {
    return Bounds::FromMinMax({-half, y0, -half * 0.7f}, {half, y1, half * 0.7f});
  };
  switch (category) {
    case ItemType::Hat: return span(1.38f, 1.8f, 0.14f);
    case ItemType::Hair: return span(1.3f, 1.76f, 0.14f);
    case ItemType::Glass:
    case ItemType::Emotion: return span(1.42f, 1.7f, 0.12f);
    case ItemType::Neck: return span(1.1f, 1.56f, 0.16f);
    case ItemType::Shirt: return span(0.82f, 1.56f, 0.26f);
    case ItemType::Skirt: return span(0.3f, 1.05f, 0.2f);
    case ItemType::Shoe: return span(0.0f, 0.32f, 0.16f);
    case ItemType::FullDress: return span(0.0f, 1.62f, 0.3f);
    case ItemType::Bag: return span(0.5f, 1.2f, 0.3f);
    case ItemType::Wing: return span(0.7f, 1.75f, 0.35f);
  }
  return span(0, 1.7f, 0.3f);
}

// Puts the camera `pitch` degrees above the box's centre, looking `yaw` degrees round from +z, at the
// distance where the box fills its view with a margin.
void FrameBox(engine::Camera& camera, const Bounds& box, float pitch, float yaw = 0) {
  const float vHalf = camera.fieldOfView * 0.5f * 3.14159265f / 180;
  const float hHalf = std::atan(std::tan(vHalf) * camera.aspect());
  const Vector3 e = box.extents * 1.08f + Vector3(0.01f);
  const float d = std::max(e.y / std::tan(vHalf), e.x / std::tan(hHalf)) + e.z;
  const Vector3 forward = engine::math::Euler(pitch, yaw, 0) * Vector3(0, 0, 1);
  camera.transform().SetPosition(box.center - forward * d);
  camera.transform().LookAt(box.center);
}

class Studio {
 public:
  Studio(engine::Runtime& rt, GameConfig& config) : rt_(rt) {
    engine::SceneObject* key = rt.CreateObject("KeyLight");
    key->transform().SetEulerAngles({40, 30, 0});
    key->AddComponent<engine::Light>()->intensity = 1.05f;

    // A store shelf as store.json makes it: a white top, the front panel, the item hold on top. Its
    // front, where the shopper stands, is its +z: turned to the camera and the light, like the figures.
    engine::SceneObject* shelf = rt.CreateObject("Shelf");
    shelf->transform().SetPosition(kShelfAt);
    shelf->transform().SetRotation(engine::math::Euler(0, 180, 0));
    Piece(rt, "Top", &shelf->transform(), engine::MeshBuilder::Box(), Color::White(), {0, 0.745f, 0},
          {1.16f, 0.05f, 0.68f});
    Piece(rt, "Front", &shelf->transform(), engine::MeshBuilder::Box(), {0.96f, 0.72f, 0.84f, 1},
          {0, 0.37f, 0.315f}, {0.9f, 0.44f, 0.02f});
    hold_ = rt.CreateObject("ItemHold", &shelf->transform());
    hold_->transform().SetLocalPosition({0, 0.77f, 0});
    hold_->transform().SetLocalScale({2, 2, 2});

    if (!config.baseHead) config.baseHead = BuildPlainFace();
    for (int i = 0; i < 2; ++i) {
      const Vector3 at = i == 0 ? kFrontAt : kTurnedAt;
      Piece(rt, "Floor", nullptr, engine::MeshBuilder::Disc(0.9f, 0, 48), {0.95f, 0.88f, 0.9f, 1}, at);
      FigureParts parts = BuildFigureBody(
          rt, {.kind = FigureKind::Display, .name = i == 0 ? "Front" : "Turned", .position = at});
      parts.root->transform().SetRotation(engine::math::Euler(0, 180 + (i == 0 ? 0 : kTurn), 0));
      figures_[i] = AttachCharacter<Character>(parts);
    }
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject* o = rt.CreateObject(i == 0 ? "ShelfCamera" : "FigureCamera");
      cameras_[i] = o->AddComponent<engine::Camera>();
      cameras_[i]->fieldOfView = 24;
      cameras_[i]->nearClipPlane = 0.05f;
      cameras_[i]->farClipPlane = 20;
      cameras_[i]->rect = {i / 3.0f, 0, 1 / 3.0f, 1};
      cameras_[i]->backgroundColor = i == 0 ? kShelfSky : kStudioSky;
    }
  }

  // Puts the item on the shelf and on both figures; the next frame shows them.
  void Show(const Entry& e) {
    const float turned = SeenFromBehind(e.category) ? -kTurn : 180 + kTurn;
    figures_[1]->transform().SetRotation(engine::math::Euler(0, turned, 0));
    if (copy_) rt_.Destroy(copy_.get());
    copy_.Reset();
    if (engine::SceneObject* deco = e.deco()) {
      engine::SceneObject* copy = rt_.Instantiate(*deco, &hold_->transform());
      copy->transform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
      copy->transform().SetLocalPosition({0, 0, 0});
      copy_ = copy;
    }
    for (Character* figure : figures_) {
      figure->WearNothing();
      if (Item* item = e.item()) figure->ChooseClothesType(*item);
    }
  }

  // After the frame that settled the wear: every camera framed on its subject.
  void Aim(ItemType category) {
    Bounds shelf =
        Bounds::FromMinMax(kShelfAt + Vector3{-0.2f, 0.68f, -0.2f}, kShelfAt + Vector3{0.2f, 0.8f, 0.2f});
    if (engine::SceneObject* copy = copy_.get()) {
      Bounds b = LiveBounds(*copy);
      if (!b.empty) shelf.Encapsulate(b);
    }
    FrameBox(*cameras_[0], shelf, 14);
    // Both figures framed alike, on the front one: the turned one's box would grow with the turn.
    Character& front = *figures_[0];
    Bounds region = BodyRegion(category);
    region.center += front.transform().position();
    if (Bounds worn = WornBounds(front); !worn.empty) {
      // A bag hangs at the side: framed on it and the hand holding it, not on the middle of the body.
      if (category == ItemType::Bag) {
        region = worn;
        region.Expand(0.3f);
      } else {
        region.Encapsulate(worn);
      }
    }
    for (int i = 0; i < 2; ++i) {
      Bounds box = region;
      box.center += figures_[i]->transform().position() - front.transform().position();
      FrameBox(*cameras_[i + 1], box, 6);
    }
  }

 private:
  static Bounds WornBounds(Character& figure) {
    Bounds b;
    for (auto* holder :
         {&figure.hatHolder, &figure.shirtHolder, &figure.skirtHolder, &figure.hairHolder, &figure.neckHolder,
          &figure.wingHolder, &figure.glassHolder, &figure.bagHolder, &figure.advancedShirt,
          &figure.advancedDress, &figure.advancedSkirt, &figure.advancedShoe, &figure.advancedScarf})
      if (engine::SceneObject* h = holder->get()) {
        Bounds hb = LiveBounds(*h);
        if (!hb.empty) b.Encapsulate(hb);
      }
    return b;
  }

  engine::Runtime& rt_;
  engine::SceneObject* hold_ = nullptr;
  engine::Handle<engine::SceneObject> copy_;
  Character* figures_[2] = {nullptr, nullptr};
  engine::Camera* cameras_[3] = {nullptr, nullptr, nullptr};
};

// Starts loading every item of the category (None left out) and lists them in catalogue order.
std::vector<Entry> StartLoads(GameConfig& config, ItemType category) {
  std::vector<Entry> out;
  config.ForEachSlot([&](auto& slot, const char*) {
    using Catalogue = std::decay_t<decltype(*slot)>;
    if (Catalogue::kCategory != category || !slot) return;
    for (auto& record : slot->Records()) {
      if (static_cast<int>(record.type) == 0) continue;
      record.LoadAsset();
      auto* r = &record;
      out.push_back({category, std::string(record.TypeName()), static_cast<int>(record.type),
                     [r] { return r->GetDeco(); }, [r] { return r->GetItem(); }});
    }
  });
  return out;
}

std::string Caption(ItemType category, int value) {
  TemplateDescription d = DesignTemplate(category, value, TemplateKind::Deco);
  return d.family + " on " + d.display.stand;
}

}  // namespace

bool WriteItemSheets(const Settings& s, const std::vector<ItemType>& categories, engine::SdlText& text,
                     std::vector<std::string>& pages) {
  engine::Runtime rt(1);
  rt.application.contentPath = s.contentDir;
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  rt.content().SetWaitForWorkers(true);
  const int ss = std::max(1, s.supersample);
  auto window = OpenWindow(rt, s, 3 * s.cellWidth * ss, s.cellHeight * ss);
  if (!window) return false;

  auto* data = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
  data->StartLoading();
  // Waiting frames stand still: however many the loads take, the clock (and every figure's pose) at the
  // n-th item is the same from one run to the next, so a page changes only when an item does.
  for (int i = 0; i < 600 && !data->AllLoaded(); ++i) rt.Frame(0);
  if (!data->AllLoaded()) {
    std::fprintf(stderr, "runway-lookbook: the catalogues did not load from %s\n", s.contentDir.c_str());
    return false;
  }
  auto* live = rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>();
  live->Init();
  auto* config = rt.CreateObject("GameConfig")->AddComponent<GameConfig>();
  config->LoadConfigData();
  Studio studio(rt, *config);

  const int labelH = 18, gap = 12, headerH = 40;
  const int blockW = 4 * s.cellWidth, rowH = s.cellHeight + labelH + 6;
  constexpr int kBlocksPerRow = 4;
  std::vector<std::future<bool>> saves;
  auto waitForLoads = [&](const std::vector<Entry>& entries) {
    auto loaded = [&] {
      return std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.deco() && e.item(); });
    };
    for (int i = 0; i < 3000 && !loaded(); ++i) rt.Frame(0);
  };
  // One page of item blocks, four to a row.
  auto writePage = [&](const std::vector<Entry>& entries, size_t first, size_t count,
                       const std::string& title, const std::string& name) {
    const int rows = static_cast<int>((count + kBlocksPerRow - 1) / kBlocksPerRow);
    Sheet sheet(kBlocksPerRow * blockW + (kBlocksPerRow + 1) * gap, headerH + rows * (rowH + gap) + gap,
                kPage);
    sheet.Label(text, title, gap, 10, sheet.width() - 2 * gap, 18, kInk, true);
    for (size_t k = 0; k < count; ++k) {
      const Entry& e = entries[first + k];
      const int col = static_cast<int>(k % kBlocksPerRow), row = static_cast<int>(k / kBlocksPerRow);
      const int x = gap + col * (blockW + gap), y = headerH + row * (rowH + gap);
      sheet.Fill(x, y, blockW, s.cellHeight, {255, 255, 255});
      const std::string iconFile = s.contentDir + "/" + IconKey(e.category, e.type) + ".png";
      // A missing icon leaves its cell blank, and its label says so.
      if (auto icon = fs::exists(iconFile) ? engine::ReadImageFile(iconFile) : std::nullopt) {
        // At its own size where it fits: the picture the lobby shows, unblurred.
        const int side = std::min({s.cellWidth - 16, s.cellHeight - 16, icon->width});
        sheet.Draw(*icon, x + (s.cellWidth - side) / 2, y + (s.cellHeight - side) / 2, side, side);
        sheet.Label(text, e.type, x, y + s.cellHeight + 2, s.cellWidth, 12, kInk, true);
      } else {
        sheet.Label(text, e.type + " (no icon)", x, y + s.cellHeight + 2, s.cellWidth, 12, kInk, true);
      }
      if (!e.deco() || !e.item()) {
        sheet.Label(text, "did not load", x + s.cellWidth, y + s.cellHeight / 2, 3 * s.cellWidth, 14, kInk,
                    true);
        continue;
      }
      studio.Show(e);
      rt.Frame(kStep);
      studio.Aim(e.category);
      engine::RgbaImage shot = window->Capture();
      for (int c = 0; c < 3; ++c)
        sheet.DrawPart(shot, c * s.cellWidth * ss, 0, s.cellWidth * ss, s.cellHeight * ss,
                       x + (c + 1) * s.cellWidth, y, s.cellWidth, s.cellHeight);
      const std::string labels[3] = {Caption(e.category, e.value), "front",
                                     SeenFromBehind(e.category) ? "three-quarter, back" : "three-quarter"};
      for (int c = 0; c < 3; ++c)
        sheet.Label(text, labels[c], x + (c + 1) * s.cellWidth, y + s.cellHeight + 2, s.cellWidth, 12,
                    kSoftInk);
    }
    // Written on a worker while the next page is drawn.
    const std::string path = (fs::path(s.outDir) / name).string();
    saves.push_back(
        std::async(std::launch::async, [sheet = std::move(sheet), path] { return sheet.Save(path); }));
    pages.push_back(path);
  };
  auto allSaved = [&] {
    bool ok = true;
    for (auto& save : saves) ok = save.get() && ok;
    saves.clear();
    return ok;
  };

  if (!s.picks.empty()) {
    // The items named, in the order named, on one page.
    std::vector<Entry> picked;
    for (const auto& [category, type] : s.picks) {
      std::vector<Entry> all = StartLoads(*config, category);
      auto it = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.type == type; });
      if (it == all.end()) {
        std::fprintf(stderr, "runway-lookbook: %s has no item %s\n", std::string(ToString(category)).c_str(),
                     engine::TextExcerpt(type).c_str());
        return false;
      }
      picked.push_back(*it);
    }
    waitForLoads(picked);
    writePage(picked, 0, picked.size(), s.pickTitle, s.pickName + ".png");
    return allSaved();
  }

  for (ItemType category : categories) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<Entry> entries = StartLoads(*config, category);
    waitForLoads(entries);
    const std::string folder(NamesOf(category).folder);
    const size_t pageCount = std::max<size_t>(1, (entries.size() + s.itemsPerPage - 1) / s.itemsPerPage);
    const size_t perPage = (entries.size() + pageCount - 1) / pageCount;
    for (size_t page = 0; page < pageCount; ++page) {
      const size_t first = page * perPage, count = std::min(perPage, entries.size() - first);
      std::string title =
          std::string(ToString(category)) + " — icon, on its shelf stand, worn (front, three-quarter)";
      if (pageCount > 1) title += " — page " + std::to_string(page + 1) + " of " + std::to_string(pageCount);
      const std::string name = folder + (pageCount > 1 ? "-" + std::to_string(page + 1) : "") + ".png";
      writePage(entries, first, count, title, name);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %zu items, %zu page%s, %.1f s\n", folder.c_str(), entries.size(), pageCount,
                pageCount > 1 ? "s" : "", seconds);
    std::fflush(stdout);
    live->Release();
  }
  return allSaved();
}

}  // namespace lookbook
