#include "engine/Application.h"

#include "engine/Log.h"

namespace engine {

const char* Application::Version() { return RUNWAY_VERSION; }
const char* Application::Flavour() { return RUNWAY_FLAVOUR; }
bool Application::IsDevelopmentBuild() { return std::string(RUNWAY_FLAVOUR) != "production"; }

const char* Application::PlatformName() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__linux__)
  return "Linux";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Unknown";
#endif
}

void Application::OpenURL(const std::string& url) {
  // Only web addresses: anything else could make the system open a local file or program.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    Log::Error("Application:OpenURL: refused, not a web address: " + url);
    return;
  }
  openedUrls_.push_back(url);
  if (urlOpener_) urlOpener_(url);
}

}  // namespace engine
