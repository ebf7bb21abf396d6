#pragma once

namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kTitleScene = "00_Title";

// The game's first screen: the title, PLAY into the garage, QUIT, and a tip that
// comes up after a moment.
void BuildTitleScene(engine::Scene& scene);

}  // namespace content
