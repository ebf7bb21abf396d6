#pragma once

namespace engine {

// Game time of the runtime. Inside physics-step hooks deltaTime is fixedDeltaTime
// and time is the physics clock.
struct Time {
  float time = 0.0f;            // game time in seconds (scaled)
  float deltaTime = 0.0f;       // of the running hook
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;
  float fixedTime = 0.0f;
  float timeScale = 1.0f;
  float frameTimeScale = 1.0f;  // the scale this frame's game time ran at (a pause mid-frame changes timeScale only)
  float maximumDeltaTime = 1.0f / 3.0f;
  float realtimeSinceStartup = 0.0f;
  long frameCount = 0;
  bool inPhysicsStep = false;
};

}  // namespace engine
