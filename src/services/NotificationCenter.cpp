/*
 * Delivers named notifications to the objects of subscribed components. AddObserver and
 * RemoveObserver keep a list of handles per name under one mutex. PostNotification copies the list
 * for its name and queues the delivery on the MainThreadDispatcher, even when it is called on the
 * main thread. The delivery offers the notification to the NotificationReceiver components on each
 * observer's object, then takes observers that are gone off the list.
 */
#include "services/NotificationCenter.h"

#include <algorithm>
#include <atomic>

#include "engine/Log.h"
#include "services/MainThreadDispatcher.h"
#include "services/ServiceRuntime.h"

namespace Vemko::Utilities {
namespace {
engine::Handle<NotificationCenter> gDefault;
std::atomic<NotificationCenter*> gDefaultRaw{nullptr};
}  // namespace

// False means that nothing is registered under this name. PostNotification ignores the answer, so
// receivers without the method are simply passed over.
bool NotificationReceiver::InvokeNotificationMethod(const std::string& method, const Notification& n) const {
  auto it = methods_.find(method);
  if (it == methods_.end()) return false;
  it->second(n);
  return true;
}

std::mutex& NotificationCenter::Lock() {
  static std::mutex m;
  return m;
}

NotificationCenter* NotificationCenter::DefaultCenter() {
  if (NotificationCenter* c = gDefaultRaw.load()) return c;
  if (!ServiceRuntime::OnMainThread()) return nullptr;  // made at start-up on the main thread
  std::lock_guard lock(Lock());
  if (NotificationCenter* c = gDefault.get()) return c;
  engine::Runtime* rt = ServiceRuntime::Get();
  engine::SceneObject* o = rt->CreateObject("Default Notification Center");
  auto* c = o->AddComponent<NotificationCenter>();
  gDefault = c;
  gDefaultRaw = c;
  rt->DontDestroyOnLoad(o);
  return c;
}

// The first center becomes the default; a later one stays alive beside it. This may run inside
// DefaultCenter's AddComponent call, which holds Lock(), so it must not take that non-recursive
// mutex.
void NotificationCenter::Awake() {
  if (!gDefault) {
    gDefault = this;
    gDefaultRaw = this;
  }
}

NotificationCenter::~NotificationCenter() {
  NotificationCenter* self = this;
  gDefaultRaw.compare_exchange_strong(self, nullptr);
}

void NotificationCenter::OnDestroy() {
  if (gDefault.get() == this) {
    gDefault.Reset();
    gDefaultRaw = nullptr;
  }
}

void NotificationCenter::AddObserver(engine::Component* observer, const std::string& name, engine::Component*) {
  if (name.empty()) {
    engine::Log::Info("Null name specified for notification in AddObserver.");
    return;
  }
  std::lock_guard lock(Lock());
  auto& list = notifications_[name];
  // One entry per observer and name, so adding twice still delivers once and a single
  // RemoveObserver is enough.
  for (auto& h : list)
    if (h.get() == observer) return;
  list.emplace_back(observer);
}

void NotificationCenter::RemoveObserver(engine::Component* observer, const std::string& name) {
  std::lock_guard lock(Lock());
  auto it = notifications_.find(name);
  if (it == notifications_.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& h) { return h.get() == observer; }), list.end());
  if (list.empty()) notifications_.erase(it);
}

int NotificationCenter::ObserverCount(const std::string& name) const {
  std::lock_guard lock(Lock());
  auto it = notifications_.find(name);
  // Observers that are gone still count until a delivery takes them off the list.
  return it == notifications_.end() ? 0 : static_cast<int>(it->second.size());
}

void NotificationCenter::PostNotification(engine::Component* sender, const std::string& name, std::any data) {
  PostNotification(Notification(sender, name, std::move(data)));
}

void NotificationCenter::PostNotification(const Notification& notification) {
  engine::Log::Info("PostNotification: " + notification.name);
  if (notification.name.empty()) {
    engine::Log::Info("Null name sent to PostNotification.");
    return;
  }
  std::vector<engine::Handle<engine::Component>> snapshot;
  {
    std::lock_guard lock(Lock());
    auto it = notifications_.find(notification.name);
    if (it == notifications_.end()) {
      engine::Log::Info("Notify list not found in PostNotification.");
      return;
    }
    // The list is fixed at posting time: an observer added later misses this notification, and one
    // removed before delivery still gets it if it is alive. Working on a copy also lets receivers
    // add or remove observers, as no lock is held while they run.
    snapshot = it->second;
  }
  engine::Handle<NotificationCenter> self(this);
  MainThreadDispatcher::RunOnMainThread([self, snapshot = std::move(snapshot), notification] {
    NotificationCenter* center = self.get();
    size_t dot = notification.name.rfind('.');
    // The method is the part after the last dot: "Shop.OnOpen" calls "OnOpen", and a name without
    // a dot is used whole.
    std::string method = dot == std::string::npos ? notification.name : notification.name.substr(dot + 1);
    std::vector<const engine::detail::Anchor*> gone;
    for (auto& h : snapshot) {
      engine::Component* observer = h.get();
      if (!observer || !observer->gameObject()) {
        // Remembered by anchor because get() may already return null, which would not tell one
        // lost observer from another.
        gone.push_back(h.anchor().get());
        continue;
      }
      // The whole object is served, not just the subscribed component. If two components of one
      // object subscribe to a name, each receiver there is called twice.
      for (auto& c : observer->gameObject()->components())
        if (auto* receiver = dynamic_cast<NotificationReceiver*>(c.get()))
          receiver->InvokeNotificationMethod(method, notification);
    }
    // Receivers are called even if the center was destroyed after posting; only the cleanup needs
    // it.
    if (!center || gone.empty()) return;
    std::lock_guard lock(Lock());
    // Looked up afresh, since the receivers just called may have changed the list or removed the
    // name.
    auto it = center->notifications_.find(notification.name);
    if (it == center->notifications_.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](auto& h) { return std::find(gone.begin(), gone.end(), h.anchor().get()) != gone.end(); }),
               list.end());
    // The name stays even if this emptied the list; only RemoveObserver drops names.
  });
}

}  // namespace Vemko::Utilities
