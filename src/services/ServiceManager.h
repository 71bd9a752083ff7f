// The life cycle every outside-service wrapper shares: a status, a success flag, listener lists and
// one set of log lines. Three bases carry it: ServiceManager (a plain component, base of the ad
// network adapters), SingletonServiceManager<T> (a singleton that also announces its start) and
// SingletonManager<T> (a singleton without the announcement, whose derived class may set
// IsInitialized itself).
//
// The start routine is a frame task started when the component starts. Derived services override it,
// first awaiting the base routine (co_await Base::StartRoutine()), then doing their own work and
// ending, possibly much later from a callback, with OnInitSucceedHandler or OnInitFailedHandler.
// Each outcome runs the finished listeners exactly once, after the success or failure listeners.
// Starting again after a success raises "Cant start manager multiple times".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "services/SingletonComponent.h"

namespace Vemko::Utilities {

enum class ManagerStatus : int { Idle = 0, Starting = 1, Finished = 2 };

using Listeners = std::vector<std::function<void()>>;
// Runs a snapshot, so a listener may add listeners.
void RunListeners(const Listeners& listeners);

// The shared state machine; the three bases hold one and forward to it.
struct ServiceLifecycle {
  ManagerStatus status = ManagerStatus::Idle;
  bool isInitialized = false;
  Listeners onInitStart, onInitSucceed, onInitFailed, onInitFinished;

  // Steps 1-3 of a start; throws std::runtime_error(repeatError) after a success.
  void Begin(const std::string& objectName, const char* repeatError);
  void Succeed(const std::string& objectName);
  void Fail(const std::string& objectName);

 private:
  void Finish(const std::string& objectName);
};

// What the three bases share, on top of the component class each one derives from.
template <class Base>
class WithServiceLifecycle : public Base {
 public:
  bool IsInitialized() const { return life_.isInitialized; }
  ManagerStatus GetManagerStatus() const { return life_.status; }
  void AddOnInitSucceedListener(std::function<void()> a) { life_.onInitSucceed.push_back(std::move(a)); }
  void AddOnInitFailedListener(std::function<void()> a) { life_.onInitFailed.push_back(std::move(a)); }
  void AddOnInitFinishedListener(std::function<void()> a) { life_.onInitFinished.push_back(std::move(a)); }

 protected:
  void Start() override { this->StartTask(StartRoutine()); }
  virtual engine::Task StartRoutine() = 0;
  virtual void OnInitFailedHandler() { life_.Fail(this->gameObject()->name); }
  virtual void OnInitSucceedHandler() { life_.Succeed(this->gameObject()->name); }

  ServiceLifecycle life_;
};

class ServiceManager : public WithServiceLifecycle<engine::Component> {
 protected:
  engine::Task StartRoutine() override;
};

template <class T>
class SingletonServiceManager : public WithServiceLifecycle<SingletonComponent<T>> {
 public:
  void AddOnInitStartListener(std::function<void()> a) { this->life_.onInitStart.push_back(std::move(a)); }

 protected:
  engine::Task StartRoutine() override {
    OnInitStartHandler();
    co_return;
  }
  virtual void OnInitStartHandler() {
    this->life_.Begin(this->gameObject()->name, "Cant start manager multiple times");
    RunListeners(this->life_.onInitStart);
  }
};

template <class T>
class SingletonManager : public WithServiceLifecycle<SingletonComponent<T>> {
 protected:
  engine::Task StartRoutine() override {
    this->life_.Begin(this->gameObject()->name, "Cant start manager multiple times.");
    co_return;
  }
  void SetInitialized(bool value) { this->life_.isInitialized = value; }
};

}  // namespace Vemko::Utilities
