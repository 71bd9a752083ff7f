/*
 * Loads files from a content folder by key and shares each result among the requests for that key,
 * counting references. StartErased creates or joins the key's entry and, for a new or failed one,
 * hands a read-and-decode job to the thread pool. Workers use copies and the locked Completions
 * queue; entries, requests and callbacks stay with the main thread. Results, and answers for
 * loaded or refused keys, wait as events until Pump takes them, so StartErased itself runs no
 * callback. A result whose entry was released or reloaded in the meantime is dropped.
 */
#include "engine/Content.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "engine/ContentJson.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using detail::ContentRequest;

#ifdef RUNWAY_CONTENT_DIR
constexpr const char* kDefaultRoot = RUNWAY_CONTENT_DIR;
#else
constexpr const char* kDefaultRoot = "content";
#endif

// Keys come from data, so they are shown escaped and cut short in log lines; long enough for a path.
std::string Quoted(std::string_view key) { return TextExcerpt(key, 200); }

std::string TypeName(const std::type_index& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : type.name();
  std::free(demangled);
  return name;
}

// Rethrows the exception being handled to read its text, so it may be called only from inside a
// catch block; with none active, throw ends the program.
std::string ExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void Cancel(ContentRequest& request) {
  // Callbacks go first, even for a request already done: AddCallback can queue a delivered request
  // again, and its late callback must not run after the key is released.
  request.callbacks.clear();
  if (request.done) return;
  request.done = true;
  request.cancelled = true;
  request.result.reset();
}

void Deliver(ContentRequest& request, std::shared_ptr<Asset> asset) {
  // One load serves all requests for a key, whatever type they asked for. A request whose kind
  // check rejects the asset gets null here, while the others still receive it.
  if (asset && request.isKind && !request.isKind(asset.get())) {
    Log::Error("Content: " + Quoted(request.key) + " is not of the requested kind");
    asset.reset();
  }
  // The request is marked done and its list emptied before any callback runs, so a callback that
  // calls AddCallback takes the path for finished requests instead of changing the list being
  // walked.
  request.done = true;
  request.result = asset;
  std::vector<detail::ContentCallback> callbacks;
  callbacks.swap(request.callbacks);
  for (auto& callback : callbacks) {
    if (!callback) continue;
    try {
      callback(asset);
    } catch (...) {
      Log::Error("Content: completion of " + Quoted(request.key) + " threw: " + ExceptionText());
    }
  }
}

}  // namespace

Asset::~Asset() = default;

struct ContentLoader::Impl {
  enum class State { Loading, Loaded, Failed };

  // State of one key, from its first request until its last reference is released. A failed load
  // keeps its entry and references, so it needs its Release calls too.
  struct Entry {
    State state = State::Loading;
    std::shared_ptr<Asset> asset;
    int refs = 0;
    // Set anew for each load. If a key is released and requested again while load 1 still runs,
    // the entry carries 2, so the result tagged 1 finds no match and is dropped.
    std::uint64_t generation = 0;
    std::function<std::shared_ptr<Asset>(std::shared_ptr<Asset>)> finish;
    // Requests not yet delivered: waiting for the load, or for the next Pump when already loaded.
    std::vector<std::shared_ptr<ContentRequest>> pending;
  };

  enum class EventKind { Finished, Ready, Refused };

  struct Event {
    EventKind kind = EventKind::Finished;
    std::string key;
    std::uint64_t generation = 0;
    std::shared_ptr<Asset> asset;             // Finished
    std::string error;                        // Finished, when it failed
    std::shared_ptr<ContentRequest> request;  // Ready, Refused
    std::uint64_t order = 0;                  // when it was asked for, counted on the main thread
  };

  // The only state workers share with the main thread.
  struct Completions {
    std::mutex mutex;
    std::condition_variable settled;
    std::vector<Event> events;
    int inFlight = 0;  // jobs submitted to the workers whose event is not pushed yet

    void Push(Event event) {
      std::lock_guard lock(mutex);
      events.push_back(std::move(event));
    }
    void Started() {
      std::lock_guard lock(mutex);
      ++inFlight;
    }
    // The event is added and the count lowered under one lock, so inFlight at 0 means every
    // submitted load already has its event in the list. Lowering it first would let a waiting Pump
    // miss the last result.
    void PushFinished(Event event) {
      {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        --inFlight;
      }
      settled.notify_all();
    }
    // False when the bound passed with work still running.
    bool WaitSettled(std::chrono::milliseconds bound) {
      std::unique_lock lock(mutex);
      return settled.wait_for(lock, bound, [&] { return inFlight == 0; });
    }
    // Swaps the list out so that callbacks run with the mutex free; one that starts a load locks
    // it again in Started or Push.
    std::vector<Event> Take() {
      std::lock_guard lock(mutex);
      std::vector<Event> taken;
      taken.swap(events);
      return taken;
    }
  };

  std::string root;
  std::unordered_map<std::type_index, AssetTypeDesc> types;
  std::unordered_map<std::string, Entry> entries;
  std::uint64_t nextGeneration = 0;
  std::uint64_t nextOrder = 0;
  bool pumping = false;
  bool waitForWorkers = false;
  std::shared_ptr<Completions> completions = std::make_shared<Completions>();
  std::unique_ptr<ThreadPool> pool;

  Entry* Find(const std::string& key, std::uint64_t generation) {
    auto it = entries.find(key);
    return it != entries.end() && it->second.generation == generation ? &it->second : nullptr;
  }

  // Worker thread: everything it touches was copied into the job.
  static Event RunLoad(const std::string& root, const std::string& key, std::uint64_t generation,
                       const AssetTypeDesc& desc) {
    Event event;
    event.kind = EventKind::Finished;
    event.key = key;
    event.generation = generation;

    // The bare key is tried before the registered extensions, and the first regular file wins. For
    // ui/menu as a TextAsset the order is ui/menu, ui/menu.txt, ui/menu.json; a folder called
    // ui/menu is passed over.
    std::vector<std::string> names{key};
    for (const auto& ext : desc.extensions) names.push_back(key + ext);
    const fs::path base(root);
    std::error_code ec;
    const std::string* found = nullptr;
    for (const auto& name : names) {
      if (fs::is_regular_file(base / name, ec)) {
        found = &name;
        break;
      }
    }
    if (!found) {
      std::string tried;
      for (std::size_t i = 0; i < names.size(); ++i)
        tried += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + Quoted(names[i]);
      event.error = "Content: cannot load " + Quoted(key) + ": no file " + tried + " in " + root;
      return event;
    }

    std::ifstream in(base / *found, std::ios::binary);
    if (!in) {
      event.error = "Content: cannot load " + Quoted(key) + ": cannot open " + Quoted(*found);
      return event;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    // A decoder's exception becomes an error text here, so the job still reaches PushFinished and
    // inFlight comes back down.
    try {
      event.asset = desc.decode(key, std::move(bytes));
      if (event.asset) {
        SetKey(*event.asset, key);
      } else {
        event.error = "Content: cannot decode " + Quoted(key) + ": the decoder gave nothing";
      }
    } catch (...) {
      event.asset.reset();
      event.error = "Content: cannot decode " + Quoted(key) + ": " + ExceptionText();
    }
    return event;
  }

  // Answers a request made for a loaded key, or one given another callback after its delivery. The
  // request leaves pending before its callbacks run, so an AddCallback made from one of them finds
  // it absent and queues it again.
  int DeliverReady(const Event& event) {
    const auto& request = event.request;
    Entry* entry = Find(request->key, request->generation);
    if (!entry) return 0;  // released since; the request was cancelled then
    auto pos = std::find(entry->pending.begin(), entry->pending.end(), request);
    if (pos == entry->pending.end()) return 0;
    entry->pending.erase(pos);
    Deliver(*request, entry->state == State::Loaded ? entry->asset : nullptr);
    return 1;
  }

  int Finish(Event& event) {
    Entry* entry = Find(event.key, event.generation);
    if (!entry) return 0;  // released while loading: the result is dropped here

    std::shared_ptr<Asset> asset = std::move(event.asset);
    std::string error = std::move(event.error);
    if (asset && entry->finish) {
      auto finish = entry->finish;  // the finisher may release or reload this very key
      try {
        asset = finish(std::move(asset));
        if (asset)
          SetKey(*asset, event.key);
        else
          error = "Content: cannot finish " + Quoted(event.key) + ": the finisher gave nothing";
      } catch (...) {
        asset.reset();
        error = "Content: cannot finish " + Quoted(event.key) + ": " + ExceptionText();
      }
      // The finisher may have erased the entry, leaving the old pointer dangling, so it is looked
      // up again before use.
      entry = Find(event.key, event.generation);
      if (!entry) return 0;
    }
    if (!error.empty()) {
      asset.reset();
      Log::Error(error);
    }
    entry->state = asset ? State::Loaded : State::Failed;
    entry->asset = asset;

    std::vector<std::shared_ptr<ContentRequest>> waiters;
    // Callbacks can add requests to the entry's pending list, so the waiters are moved out before
    // the walk; a newcomer is answered by its own event.
    waiters.swap(entry->pending);
    int delivered = 0;
    for (auto& waiter : waiters) {
      // A callback may have released the key's last reference: the rest are cancelled like any pending
      // request.
      if (!Find(event.key, event.generation)) {
        Cancel(*waiter);
        continue;
      }
      Deliver(*waiter, asset);
      ++delivered;
    }
    return delivered;
  }
};

ContentLoader::ContentLoader(std::string root, int workerCount) : impl_(std::make_unique<Impl>()) {
  impl_->root = root.empty() ? kDefaultRoot : std::move(root);
  std::error_code ec;
  if (!fs::is_directory(impl_->root, ec))
    Log::Error("Content: content folder " + Quoted(impl_->root) + " does not exist; every load will fail");

  RegisterType<TextAsset>({
      .decode = [](const std::string&,
                   std::string bytes) { return std::make_shared<TextAsset>(std::move(bytes)); },
      .extensions = {".txt", ".json"},
  });
  RegisterType<JsonAsset>({
      .decode = [](const std::string&, std::string bytes) { return DecodeJsonAsset(bytes); },
      .extensions = {".json"},
  });
  impl_->pool = std::make_unique<ThreadPool>(workerCount);
}

ContentLoader::~ContentLoader() {
  impl_->pool.reset();  // drops loads not yet started, waits for running ones
  for (auto& [key, entry] : impl_->entries)
    for (auto& request : entry.pending) Cancel(*request);
  // Refused requests belong to no entry, so they are reached only through their events. A Ready
  // request may have been cancelled above already; a second Cancel does no harm.
  for (auto& event : impl_->completions->Take())
    if (event.request) Cancel(*event.request);
}

void ContentLoader::RegisterErased(std::type_index type, AssetTypeDesc desc) {
  if (!desc.decode)
    throw std::logic_error("ContentLoader: RegisterType<" + TypeName(type) + "> needs a decode function");
  impl_->types.insert_or_assign(type, std::move(desc));
}

const AssetTypeDesc* ContentLoader::RegistrationErased(std::type_index type) const {
  auto it = impl_->types.find(type);
  return it == impl_->types.end() ? nullptr : &it->second;
}

// Takes one reference on the key and returns a request that a later Pump completes. An
// unregistered type throws before anything changes, and an invalid key takes no reference, so it
// needs no Release.
std::shared_ptr<detail::ContentRequest> ContentLoader::StartErased(std::string key, std::type_index type,
                                                                   bool (*isKind)(const Asset*),
                                                                   detail::ContentCallback cb) {
  auto typeIt = impl_->types.find(type);
  if (typeIt == impl_->types.end())
    throw std::logic_error("ContentLoader: no way to load " + TypeName(type) +
                           "; forgot to call RegisterType<" + TypeName(type) + ">()?");

  auto request = std::make_shared<ContentRequest>();
  request->key = key;
  request->isKind = isKind;
  if (cb) request->callbacks.push_back(std::move(cb));

  std::string problem = KeyProblem(key);
  if (!problem.empty()) {
    Log::Error("Content: invalid key " + Quoted(key) + ": " + problem);
    Impl::Event event;
    event.kind = Impl::EventKind::Refused;
    event.request = request;
    event.order = ++impl_->nextOrder;
    impl_->completions->Push(std::move(event));
    return request;
  }

  auto [it, inserted] = impl_->entries.try_emplace(key);
  Impl::Entry& entry = it->second;
  ++entry.refs;
  // A request for a key that is loading or loaded shares that load: two requests in a row make
  // refs 2 but start one job. A failed entry is loaded anew under a fresh generation, with its
  // earlier references kept.
  if (inserted || entry.state == Impl::State::Failed) {
    entry.state = Impl::State::Loading;
    entry.generation = ++impl_->nextGeneration;
    entry.asset.reset();
    entry.finish = typeIt->second.finish;
    std::uint64_t generation = entry.generation;
    std::uint64_t order = ++impl_->nextOrder;
    impl_->completions->Started();
    // The job captures copies and a share of completions, not the Impl, so it reads nothing the
    // main thread may be changing.
    bool submitted = impl_->pool->Submit([completions = impl_->completions, root = impl_->root, key,
                                          generation, order, desc = typeIt->second] {
      Impl::Event event = Impl::RunLoad(root, key, generation, desc);
      event.order = order;
      completions->PushFinished(std::move(event));
    });
    if (!submitted) {
      impl_->completions->PushFinished({});  // balances Started; an empty event finishes nothing
      Impl::Event event;
      event.key = key;
      event.generation = generation;
      event.error = "Content: cannot load " + Quoted(key) + ": the loader is shutting down";
      event.order = order;
      impl_->completions->Push(std::move(event));
    }
  }
  request->generation = entry.generation;
  entry.pending.push_back(request);
  // A loaded key is still answered through an event, so the callback runs in a later Pump and not
  // before the caller holds the request.
  if (entry.state == Impl::State::Loaded) {
    Impl::Event event;
    event.kind = Impl::EventKind::Ready;
    event.request = request;
    event.order = ++impl_->nextOrder;
    impl_->completions->Push(std::move(event));
  }
  return request;
}

void ContentLoader::AddCallback(const std::shared_ptr<detail::ContentRequest>& request,
                                detail::ContentCallback cb) {
  if (!request || request->cancelled || !cb) return;
  if (!request->done) {
    request->callbacks.push_back(std::move(cb));
    return;
  }
  Impl::Entry* entry = impl_->Find(request->key, request->generation);
  if (!entry) {
    Log::Warning("Content: " + Quoted(request->key) +
                 " was released by someone else; a callback was dropped");
    return;
  }
  request->callbacks.push_back(std::move(cb));
  // For a finished request, being in pending means its Ready event is already queued, so two
  // callbacks added before the next Pump share one event. That delivery runs just the added ones,
  // as Deliver emptied the list the first time.
  if (std::find(entry->pending.begin(), entry->pending.end(), request) == entry->pending.end()) {
    entry->pending.push_back(request);
    Impl::Event event;
    event.kind = Impl::EventKind::Ready;
    event.request = request;
    event.order = ++impl_->nextOrder;
    impl_->completions->Push(std::move(event));
  }
}

bool ContentLoader::Release(const std::string& key) {
  auto it = impl_->entries.find(key);
  if (it == impl_->entries.end()) {
    Log::Warning("Content: release of " + Quoted(key) + ", which holds no reference");
    return false;
  }
  // The last release erases the entry even while its load is running; the job is not stopped, but
  // its result no longer finds an entry. The pending list is moved out first because erase
  // destroys it.
  if (--it->second.refs > 0) return true;
  std::vector<std::shared_ptr<ContentRequest>> pending;
  pending.swap(it->second.pending);
  impl_->entries.erase(it);
  for (auto& request : pending) Cancel(*request);
  return true;
}

bool ContentLoader::IsLoaded(const std::string& key) const {
  auto it = impl_->entries.find(key);
  return it != impl_->entries.end() && it->second.state == Impl::State::Loaded;
}

bool ContentLoader::IsLoading(const std::string& key) const {
  auto it = impl_->entries.find(key);
  return it != impl_->entries.end() && it->second.state == Impl::State::Loading;
}

void ContentLoader::SetWaitForWorkers(bool wait) { impl_->waitForWorkers = wait; }

int ContentLoader::ReferenceCount(const std::string& key) const {
  auto it = impl_->entries.find(key);
  return it == impl_->entries.end() ? 0 : it->second.refs;
}

std::vector<std::string> ContentLoader::HeldKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, entry] : impl_->entries)
    if (entry.refs > 0) keys.push_back(key);
  return keys;
}

// Returns the number of requests delivered, not of events: a finished load with three waiters adds
// 3, and one whose key was released adds 0.
int ContentLoader::Pump() {
  // A Pump from inside a callback would deliver out of order; the outer one carries on instead.
  if (impl_->pumping) return 0;
  impl_->pumping = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{impl_->pumping};
  if (impl_->waitForWorkers && !impl_->completions->WaitSettled(std::chrono::seconds(30)))
    Log::Warning("Content: loads are still running after 30 s; delivering what has finished");
  // Events that callbacks queue during this pass wait for the next Pump, so a callback that keeps
  // requesting a loaded key cannot hold the loop forever.
  std::vector<Impl::Event> events = impl_->completions->Take();
  // Every load asked for before this Pump has finished, so request order is a fixed order; the
  // workers' own finishing order is not.
  if (impl_->waitForWorkers)
    std::stable_sort(events.begin(), events.end(),
                     [](const Impl::Event& a, const Impl::Event& b) { return a.order < b.order; });
  int completed = 0;
  for (auto& event : events) {
    switch (event.kind) {
      case Impl::EventKind::Refused:
        if (!event.request->done) {
          Deliver(*event.request, nullptr);
          ++completed;
        }
        break;
      case Impl::EventKind::Ready: completed += impl_->DeliverReady(event); break;
      case Impl::EventKind::Finished: completed += impl_->Finish(event); break;
    }
  }
  return completed;
}

const std::string& ContentLoader::Root() const { return impl_->root; }

std::string ContentLoader::FolderProblem(const std::string& root) {
  const std::string prefix = "Cannot use content folder " + root + ": ";
  std::error_code ec;
  const fs::file_status status = fs::status(root, ec);
  // A missing path may also set ec, so it is let through to get the plainer message below.
  if (ec && ec != std::errc::no_such_file_or_directory) return prefix + ec.message();
  if (!fs::exists(status)) return prefix + "it does not exist";
  if (!fs::is_directory(status)) return prefix + "it is not a folder";
  fs::directory_iterator listing(root, ec);
  if (ec) return prefix + "cannot read it: " + ec.message();
  return {};
}

std::string ContentLoader::KeyProblem(std::string_view key) {
  if (key.empty()) return "the key is empty";
  for (char ch : key) {
    // Where char is signed, a byte from 0x80 up would be negative and count as a control
    // character; the cast lets UTF-8 names through.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) return "it contains a NUL character";
    if (c < 0x20 || c == 0x7f) return "it contains a control character";
    if (c == '\\') return "it contains a backslash (folders are separated by \"/\")";
  }
  if (key.front() == '/') return "it is an absolute path";
  std::size_t start = 0;
  // Checks the text between slashes one part at a time. In a/../b the second part is refused,
  // while a/..b passes because whole parts are compared. A trailing slash, as in a/, leaves an
  // empty last part and is refused too.
  for (;;) {
    std::size_t end = key.find('/', start);
    std::string_view part =
        key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty()) return "it has an empty folder name";
    if (part == "..") return "\"..\" would leave the content folder";
    if (part == ".") return "it has a \".\" folder name";
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return {};
}

}  // namespace engine
