// Publish/subscribe by notification name. Observers are components registered for a name; posting
// calls, on the main thread, the method of that name on every component of each observer's scene
// object. Posting finds methods by name only, so components that want notifications derive from
// NotificationReceiver and register their methods under their names. A name with full stops selects
// the method named by the part after the last one. Observers whose objects are gone are skipped and
// dropped.
// Adding, removing and posting may happen on any thread; delivery is always on the main thread.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Runtime.h"

namespace Vemko::Utilities {

struct Notification {
  engine::Handle<engine::Component> sender;
  std::string name;
  std::any data;
  Notification(engine::Component* s, std::string n, std::any d = {}) : sender(s), name(std::move(n)), data(std::move(d)) {}
};

class NotificationReceiver {
 public:
  virtual ~NotificationReceiver() = default;
  void RegisterNotificationMethod(std::string method, std::function<void(const Notification&)> handler) {
    methods_[std::move(method)] = std::move(handler);
  }
  // True when a method of that name was found and called.
  bool InvokeNotificationMethod(const std::string& method, const Notification& n) const;

 private:
  std::map<std::string, std::function<void(const Notification&)>> methods_;
};

class NotificationCenter : public engine::Component {
 public:
  // Main thread on first use: creates "Default Notification Center" if there is none.
  static NotificationCenter* DefaultCenter();

  void AddObserver(engine::Component* observer, const std::string& name) { AddObserver(observer, name, nullptr); }
  void AddObserver(engine::Component* observer, const std::string& name, engine::Component* sender);
  void RemoveObserver(engine::Component* observer, const std::string& name);
  void PostNotification(engine::Component* sender, const std::string& name, std::any data = {});
  void PostNotification(const Notification& notification);
  int ObserverCount(const std::string& name) const;
  ~NotificationCenter() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static std::mutex& Lock();
  std::map<std::string, std::vector<engine::Handle<engine::Component>>> notifications_;
};

}  // namespace Vemko::Utilities
