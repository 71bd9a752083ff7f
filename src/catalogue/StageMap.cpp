#include "catalogue/StageMap.h"

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"

namespace {

engine::Vector3 Vec(const nlohmann::json& j, engine::Vector3 fallback) {
  if (!j.is_array() || j.size() != 3) return fallback;
  for (auto& x : j)
    if (!x.is_number()) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

}  // namespace

std::shared_ptr<StageMapDescription> DecodeStageMap(std::string_view bytes) {
  std::string error;
  auto doc = engine::ParseJson(bytes, &error);
  if (!doc || !doc->is_object() || !(*doc)["parts"].is_array())
    throw std::runtime_error(error.empty() ? "a stage map needs an object with a \"parts\" list" : error);
  auto d = std::make_shared<StageMapDescription>();
  d->name = doc->value("name", "StageMap");
  for (auto& p : (*doc)["parts"]) {
    if (!p.is_object()) throw std::runtime_error("every part must be an object");
    StageMapPart part;
    part.shape = p.value("shape", "box");
    if (part.shape != "box" && part.shape != "cylinder" && part.shape != "sphere" && part.shape != "cone")
      throw std::runtime_error("unknown shape \"" + part.shape + "\"");
    part.position = Vec(p.value("position", nlohmann::json()), {0, 0, 0});
    part.rotation = Vec(p.value("rotation", nlohmann::json()), {0, 0, 0});
    part.scale = Vec(p.value("scale", nlohmann::json()), {1, 1, 1});
    auto c = p.value("color", nlohmann::json::array({1, 1, 1, 1}));
    if (c.is_array() && c.size() == 4)
      part.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
    d->parts.push_back(part);
  }
  return d;
}

namespace {

std::shared_ptr<engine::Mesh> ShapeMesh(const std::string& shape) {
  // Unit shapes, shared by every part and map.
  static auto box = engine::MeshBuilder::Box({1, 1, 1});
  static auto cylinder = engine::MeshBuilder::Cylinder(0.5f, 1.0f, 20);
  static auto sphere = engine::MeshBuilder::Sphere(0.5f, 16, 10);
  static auto cone = engine::MeshBuilder::Cone(0.5f, 1.0f, 20);
  if (shape == "cylinder") return cylinder;
  if (shape == "sphere") return sphere;
  if (shape == "cone") return cone;
  return box;
}

}  // namespace

StageMapAsset::StageMapAsset(engine::SceneObject* root) : root_(root) {}

StageMapAsset::~StageMapAsset() {
  if (engine::SceneObject* r = root_.get()) r->runtime().Destroy(r);
}

void RegisterStageMapAssets(engine::Runtime& runtime) {
  engine::AssetTypeDesc desc;
  desc.extensions = {".json"};
  desc.decode = [](const std::string&, std::string bytes) { return DecodeStageMap(bytes); };
  engine::Runtime* rt = &runtime;
  desc.finish = [rt](std::shared_ptr<engine::Asset> decoded) -> std::shared_ptr<engine::Asset> {
    auto* d = static_cast<StageMapDescription*>(decoded.get());
    engine::SceneObject* root = rt->CreateTemplate(d->name);
    for (size_t i = 0; i < d->parts.size(); ++i) {
      const StageMapPart& p = d->parts[i];
      engine::SceneObject* o = rt->CreateObject(d->name + "_" + std::to_string(i), &root->transform());
      o->transform().SetLocalPosition(p.position);
      o->transform().SetLocalEulerAngles(p.rotation);
      o->transform().SetLocalScale(p.scale);
      auto material = std::make_shared<engine::Material>("Standard", d->name);
      material->SetColor(p.color);
      o->AddComponent<engine::MeshRenderer>(ShapeMesh(p.shape), material);
    }
    return std::make_shared<StageMapAsset>(root);
  };
  runtime.content().RegisterType<StageMapAsset>(desc);
}
