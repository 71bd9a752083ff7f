/*
 * Keeps the attached runtime and the main thread's id in atomics, so any thread can ask for them,
 * and shortens type names.
 */
#include "services/ServiceRuntime.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace Vemko::Utilities {
namespace {
std::atomic<engine::Runtime*> gRuntime{nullptr};
std::atomic<std::thread::id> gMainThread{};
}  // namespace

void ServiceRuntime::Attach(engine::Runtime* runtime) {
  gRuntime = runtime;
  gMainThread = std::this_thread::get_id();
}

engine::Runtime* ServiceRuntime::Get() { return gRuntime; }

// False on every thread once the runtime is detached, which keeps SingletonComponent::Instance()
// from using a null runtime.
bool ServiceRuntime::OnMainThread() { return gRuntime && std::this_thread::get_id() == gMainThread.load(); }

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // __cxa_demangle allocates with malloc; name already holds a copy.
  std::free(demangled);
  size_t cut = name.rfind("::");
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

}  // namespace Vemko::Utilities
