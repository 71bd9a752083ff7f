// Packaged content: assets loaded by key on a small worker pool, completions delivered on the main
// thread.
//
//   engine::ContentLoader content;                       // root: the packaged content folder
//   auto handle = content.LoadAsync<engine::JsonAsset>("catalogues/hats",
//       [](std::shared_ptr<engine::JsonAsset> hats) { if (hats) ...; });
//   ... every frame: content.Pump();                     // callbacks run here, on the main thread
//   content.Release("catalogues/hats");                  // one Release per LoadAsync
//
// Keys. A key is a relative path under the root, with "/" between folders, with or without the file's
// extension: "catalogues/hats" names "<root>/catalogues/hats" if that is a file, otherwise the first
// of "<root>/catalogues/hats<ext>" for the extensions registered for the requested type. Keys are
// compared as written ("hats" and "hats.json" are two entries). A key that is empty, absolute, or has
// a "..", "." or empty component, a backslash or a control character is refused: an error is logged
// and the request completes with nothing on the next Pump. It takes no reference.
//
// Types. Each asset type is registered with a decoder that runs on a worker thread and turns the
// file's bytes into the asset, and an optional finisher that runs on the main thread inside Pump
// before any callback (for work that must not happen on a worker, such as building scene-object
// templates). TextAsset and JsonAsset (engine/ContentJson.h) are registered by the constructor.
// Decoders must be safe to call from several workers at once. Loading a type that was never
// registered is a programming error and throws std::logic_error.
//
// One asset per key: the first request's type chooses the decoder; a later request for the same key
// with a type the asset is not receives nothing and an error is logged.
//
// Completion is always asynchronous: a request completes on a later Pump, never inside LoadAsync, even
// for a key that is already loaded. Pump delivers completions in the order they happened (in request
// order when it waits for the workers, see SetWaitForWorkers); a request made from inside a callback
// completes on the next Pump at the earliest.
//
// Sharing and references. Each LoadAsync of a valid key takes one reference, whatever the outcome;
// each Release drops one. A request for a key that is loading joins that load (one file read, every
// callback called); one for a loaded key gets the same object. When the count reaches zero the loader
// forgets the asset; shared_ptrs already handed out stay valid.
//
// Release while loading. When the last reference of a key goes while its load (or a delivery) is
// still pending, every pending request of that key is cancelled at once: its callbacks are dropped,
// never called, and its handle reads done, cancelled, with no result. The file read that is under way
// finishes on its worker and its result is thrown away, so a level's templates released between
// levels cannot come back through a late completion. A later LoadAsync starts a fresh load.
//
// Failure. A missing file, a decoder or finisher that throws or returns nothing: the load's requests
// complete with nothing and one error naming the key is logged per load. The key keeps its
// references; a new request for it retries the load.
//
// Threads. LoadAsync, Release, Pump, the queries and AssetReference are main-thread only. Workers
// touch only their own job's data and a mutex-guarded completion queue. Destroying the loader drops
// loads not yet started, waits for running file reads, and cancels every pending request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class ContentLoader;
template <class T>
class AssetReference;

// Base of everything the loader produces.
class Asset {
 public:
  Asset() = default;
  virtual ~Asset();
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;

  // The key it was loaded under; set by the loader.
  const std::string& key() const { return key_; }

 private:
  friend class ContentLoader;
  std::string key_;
};

// A file's bytes as they are.
class TextAsset : public Asset {
 public:
  explicit TextAsset(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// How one asset type is made. Fields left empty mean "none".
struct AssetTypeDesc {
  // Worker thread. Returns the asset, or throws (the message is logged) / returns null on bad data.
  std::function<std::shared_ptr<Asset>(const std::string& key, std::string bytes)> decode = {};
  // Main thread, inside Pump, before any callback. Returns the asset to hand out (the decoded one or
  // one built from it), or throws / returns null on failure.
  std::function<std::shared_ptr<Asset>(std::shared_ptr<Asset> decoded)> finish = {};
  // Tried in order after the key as written, e.g. {".json"}.
  std::vector<std::string> extensions = {};
};

namespace detail {

using ContentCallback = std::function<void(const std::shared_ptr<Asset>&)>;

// One request's state, shared by its handle and the loader. Main thread only.
struct ContentRequest {
  std::string key;
  std::uint64_t generation = 0;  // of the load it belongs to; 0 for a refused key
  bool (*isKind)(const Asset*) = nullptr;
  std::vector<ContentCallback> callbacks;
  std::shared_ptr<Asset> result;
  bool done = false;
  bool cancelled = false;
};

template <class T>
bool IsKind(const Asset* asset) {
  return dynamic_cast<const T*>(asset) != nullptr;
}

}  // namespace detail

// The caller's view of one request. Cheap to copy; all copies see the same request. A frame task
// waits for it with "until IsDone()". An empty handle reads as done with no result, so a wait on it
// never hangs.
template <class T>
class LoadHandle {
 public:
  LoadHandle() = default;

  bool IsValid() const { return request_ != nullptr; }
  bool IsDone() const { return !request_ || request_->done; }
  bool IsCancelled() const { return request_ && request_->cancelled; }
  // Null until done, and when the load failed, was cancelled or produced another kind of asset.
  std::shared_ptr<T> Result() const {
    return request_ ? std::dynamic_pointer_cast<T>(request_->result) : nullptr;
  }
  const std::string& Key() const {
    static const std::string none;
    return request_ ? request_->key : none;
  }

 private:
  friend class ContentLoader;
  template <class>
  friend class AssetReference;
  explicit LoadHandle(std::shared_ptr<detail::ContentRequest> request) : request_(std::move(request)) {}
  // A refused key takes no reference, and a cancelled request lost its own to the release that
  // cancelled it.
  bool HoldsReference() const { return request_ && request_->generation != 0 && !request_->cancelled; }
  std::shared_ptr<detail::ContentRequest> request_;
};

class ContentLoader {
 public:
  // An empty root means the packaged content folder. A missing root is logged; loads then fail.
  explicit ContentLoader(std::string root = {}, int workerCount = 2);
  ~ContentLoader();
  ContentLoader(const ContentLoader&) = delete;
  ContentLoader& operator=(const ContentLoader&) = delete;

  // Registers or replaces the way T is made (throws std::logic_error without a decode function). Loads
  // already started keep the old way.
  template <class T>
  void RegisterType(AssetTypeDesc desc) {
    static_assert(std::is_base_of_v<Asset, T>, "content types derive from engine::Asset");
    RegisterErased(typeid(T), std::move(desc));
  }

  // How T is made, or null before RegisterType<T>.
  template <class T>
  const AssetTypeDesc* Registration() const {
    return RegistrationErased(typeid(T));
  }

  template <class T>
  LoadHandle<T> LoadAsync(std::string key, std::function<void(std::shared_ptr<T>)> onDone = {}) {
    static_assert(std::is_base_of_v<Asset, T>, "content types derive from engine::Asset");
    return LoadHandle<T>(StartErased(std::move(key), typeid(T), &detail::IsKind<T>, Wrap(std::move(onDone))));
  }

  // Drops one reference. Returns false (and logs a warning) when the key holds none.
  bool Release(const std::string& key);

  bool IsLoaded(const std::string& key) const;
  bool IsLoading(const std::string& key) const;
  int ReferenceCount(const std::string& key) const;
  // Keys that hold references (loading or loaded): what a level leaves behind shows here.
  std::vector<std::string> HeldKeys() const;
  // A headless run simulates time faster than files load; with this set, Pump first waits (at most
  // 30 s) for every load already handed to the workers, so each request completes on the first Pump
  // after it, in the order of the requests, and a seeded run repeats exactly.
  void SetWaitForWorkers(bool wait);

  // Once per frame, main thread: finishes completed loads and runs their callbacks. Returns the number
  // of requests completed. Called from inside a callback it does nothing.
  int Pump();

  const std::string& Root() const;

  // Empty when the key is acceptable, otherwise why not.
  static std::string KeyProblem(std::string_view key);
  // Empty when `root` is a folder this process can read, otherwise
  // "Cannot use content folder <root>: <why>", fit to print before exiting.
  static std::string FolderProblem(const std::string& root);

 private:
  template <class>
  friend class AssetReference;
  struct Impl;

  template <class T>
  static detail::ContentCallback Wrap(std::function<void(std::shared_ptr<T>)> onDone) {
    if (!onDone) return {};
    return [f = std::move(onDone)](const std::shared_ptr<Asset>& asset) {
      f(std::dynamic_pointer_cast<T>(asset));
    };
  }

  void RegisterErased(std::type_index type, AssetTypeDesc desc);
  const AssetTypeDesc* RegistrationErased(std::type_index type) const;
  std::shared_ptr<detail::ContentRequest> StartErased(std::string key, std::type_index type,
                                                      bool (*isKind)(const Asset*),
                                                      detail::ContentCallback cb);
  // Adds a callback to an existing request without taking a reference; a request already done is
  // delivered again on the next Pump. Dropped for a cancelled request.
  void AddCallback(const std::shared_ptr<detail::ContentRequest>& request, detail::ContentCallback cb);
  static void SetKey(Asset& asset, const std::string& key) { asset.key_ = key; }

  std::unique_ptr<Impl> impl_;
};

// A serialisable reference to one asset: only `key` is data. Copying copies the key, not the load
// state (the copy starts unloaded), so two copies never release the same reference twice. Assigning
// to a reference keeps the load it holds (ReleaseAsset still releases it under the key it was loaded
// with); a move hands the load over only to a reference that holds none. Destroying a reference does
// not release it; call ReleaseAsset.
template <class T>
class AssetReference {
 public:
  std::string key;

  AssetReference() = default;
  explicit AssetReference(std::string k) : key(std::move(k)) {}
  AssetReference(const AssetReference& other) : key(other.key) {}
  AssetReference& operator=(const AssetReference& other) {
    key = other.key;
    return *this;
  }
  AssetReference(AssetReference&&) noexcept = default;
  AssetReference& operator=(AssetReference&& other) noexcept {
    if (this == &other) return *this;
    key = std::move(other.key);
    if (!handle_.IsValid()) handle_ = std::exchange(other.handle_, {});
    return *this;
  }

  // The loaded asset, or null while unloaded, loading or failed.
  std::shared_ptr<T> Asset() const { return handle_.IsValid() ? handle_.Result() : nullptr; }
  bool IsLoading() const { return handle_.IsValid() && !handle_.IsDone(); }

  // Starts the load, taking one reference. While this reference is loading or loaded, a second call
  // joins: no new reference, onDone is called with the same object (on a later Pump, as always). After
  // a failure a call retries. A reference whose key changed releases the old asset first.
  LoadHandle<T> LoadAssetAsync(ContentLoader& loader, std::function<void(std::shared_ptr<T>)> onDone = {}) {
    if (handle_.IsValid() && !handle_.IsCancelled()) {
      bool failed = handle_.IsDone() && !handle_.request_->result;
      if (handle_.Key() == key && !failed) {
        loader.AddCallback(handle_.request_, ContentLoader::Wrap(std::move(onDone)));
        return handle_;
      }
      if (handle_.HoldsReference()) loader.Release(handle_.Key());
    }
    handle_ = loader.LoadAsync<T>(key, std::move(onDone));
    return handle_;
  }

  // Drops this reference's load; pending callbacks are not called. Does nothing when it holds none.
  void ReleaseAsset(ContentLoader& loader) {
    if (handle_.HoldsReference()) loader.Release(handle_.Key());
    handle_ = {};
  }

 private:
  LoadHandle<T> handle_;
};

// JSON form of a reference: its key as a string. Templates over the JSON type so that this header
// needs no JSON include; nlohmann's serializer finds them by argument-dependent lookup.
template <class Json, class T>
void to_json(Json& json, const AssetReference<T>& reference) {
  json = reference.key;
}

template <class Json, class T>
void from_json(const Json& json, AssetReference<T>& reference) {
  reference.key = json.template get<std::string>();
}

}  // namespace engine
