// A settings data asset with one instance for the run. The packaged asset (content/settings/<Type>.json,
// read by the field rules of JsonUtils over the record's own defaults) is loaded on first use of
// Instance(); without one, Instance() stays empty. Persisted assets override FileName() and are loaded
// from and saved to the persistent data folder through JsonUtils.
#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "services/JsonUtils.h"
#include "services/ServiceRuntime.h"

namespace Vemko::Utilities {

// Reads content/settings/<name>.json into `asset`; false when there is no packaged asset.
bool LoadPackagedAsset(FieldRecord& asset, const std::string& name);

template <class T>
class SingletonDataAsset : public FieldRecord {
 public:
  // Main thread on first use (it reads packaged content); afterwards from anywhere.
  static T* Instance() {
    std::lock_guard lock(Mutex());
    if (!Tried()) {
      Tried() = true;
      auto asset = std::make_unique<T>();
      std::string name = ShortTypeName(typeid(T));
      if (LoadPackagedAsset(*asset, name)) {
        engine::Log::Info("SingletonDataAsset<" + name + "> Awake");
        Slot() = std::move(asset);
        static_cast<SingletonDataAsset&>(*Slot()).OnEnable();
      }
    }
    return Slot().get();
  }
  // Tests start again from the packaged asset.
  static void ResetInstance() {
    std::lock_guard lock(Mutex());
    Slot().reset();
    Tried() = false;
  }

  virtual std::string FileName() const {
    throw std::logic_error(ShortTypeName(typeid(T)) + ": FileName is not implemented");
  }
  bool LoadFromPersistentData() { return JsonUtils::LoadFromPersistentData(*this, FileName()); }
  bool SaveToPersistentData() { return JsonUtils::SaveToPersistentData(*this, FileName()); }

 protected:
  virtual void OnEnable() {}

 private:
  static std::unique_ptr<T>& Slot() {
    static std::unique_ptr<T> slot;
    return slot;
  }
  static bool& Tried() {
    static bool tried = false;
    return tried;
  }
  static std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
  }
};

}  // namespace Vemko::Utilities
