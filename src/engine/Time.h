// Frame time. Scaled values stop while timeScale is 0; unscaled values always run.
#pragma once

namespace engine {

struct Time {
  float deltaTime = 0;          // scaled; fixedDeltaTime while fixed steps run
  float unscaledDeltaTime = 0;
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;
  double fixedTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;  // a long stall never runs more fixed steps than this covers
  int frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
