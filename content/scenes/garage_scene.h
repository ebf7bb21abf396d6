#pragma once

namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kGarageScene = "_Menu";

// The garage, the game's first screen: the character store with its showroom car,
// the paint shop, the alert banner, the level select over the level catalogue, the
// level unlock grid, the settings screen and the rating prompt.
void BuildGarageScene(engine::Scene& scene);

}  // namespace content
