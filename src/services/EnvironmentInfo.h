// Build-information labels. EnvironmentInfo shows "v<version>_b<build code>" (hidden in production
// unless showInfo); EnvironmentDebug shows "<platform>_<version>_Development" in development builds.
// Their text element is any component that shows text (engine::TextTarget) on a referenced object.
#pragma once

#include "engine/Runtime.h"

namespace Vemko {

class EnvironmentInfo : public engine::Component {
 public:
  bool showInfo = false;
  bool keepAcrossScenes = false;
  engine::Handle<engine::Component> text;

 protected:
  void Awake() override;
  void OnRemap(const engine::Remap& remap) override { remap(text); }
};

class EnvironmentDebug : public engine::Component {
 public:
  engine::Handle<engine::Component> text;

 protected:
  void Start() override;
  void OnRemap(const engine::Remap& remap) override { remap(text); }
};

}  // namespace Vemko
