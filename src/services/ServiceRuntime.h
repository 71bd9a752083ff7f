// The service layer's singletons are reached through static accessors that may have to create a
// scene object, so the layer needs to know the runtime of the run and which thread is the main one.
// The program attaches its runtime at start; tests attach theirs (ServiceRuntime::Scope).
#pragma once

#include <string>
#include <typeinfo>

namespace engine {
class Runtime;
}

namespace Vemko::Utilities {

class ServiceRuntime {
 public:
  // Also makes the calling thread the main thread.
  static void Attach(engine::Runtime* runtime);
  static engine::Runtime* Get();
  static bool OnMainThread();

  struct Scope {
    explicit Scope(engine::Runtime& runtime) { Attach(&runtime); }
    ~Scope() { Attach(nullptr); }
  };
};

// "Vemko::Firebase::FirebaseManager" -> "FirebaseManager".
std::string ShortTypeName(const std::type_info& type);

}  // namespace Vemko::Utilities
