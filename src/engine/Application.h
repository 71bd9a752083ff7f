// Application facts and requests: version, build flavour, platform, opening a web address, quitting.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Application {
 public:
  static const char* Version();   // "0.1.0"
  static const char* Flavour();   // "development" or "production"
  static bool IsDevelopmentBuild();
  static const char* PlatformName();  // "Linux", "Android", ...

  // The back end decides what opening means: the window back end hands the address to the system
  // browser, headless records it.
  void OpenURL(const std::string& url);
  void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  int targetFrameRate = 60;
  std::string persistentDataPath;
  std::string contentPath;

 private:
  std::function<void(const std::string&)> urlOpener_;
  std::vector<std::string> openedUrls_;
  bool quitRequested_ = false;
};

}  // namespace engine
