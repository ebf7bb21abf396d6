#pragma once

namespace engine {
class Runtime;
}

namespace frontend {

// Object names of the demo, for tests.
inline constexpr const char* kDemoLabel = "Demo Label";
inline constexpr const char* kDemoButton = "Demo Button";
inline constexpr const char* kDemoCamera = "Main Camera";
inline constexpr const char* kDemoBadge = "Demo Badge";

// A small scene that shows what the frontend draws: a main camera, green ground and a
// dark road (mesh colliders), coloured boxes, a wall, a car body on four wheels, fog,
// and a UI with a label, a button that counts its clicks into the label, a slider, a
// toggle that switches the fog, a sprite and a radially filled image. Built into the active scene.
void BuildFrontendDemo(engine::Runtime& runtime);

}  // namespace frontend
