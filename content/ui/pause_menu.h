#pragma once
#include "engine/core/math.h"

namespace engine {
class SceneObject;
class Scene;
class Transform;
}  // namespace engine

namespace content {

// The in-race menu frame under `parent` (a canvas): "MenuPanel" (its menu component)
// holding the round "PauseButton" at `pauseAt` and, shown while paused, "PausePanel"
// with RESUME, RESTART, SETTINGS and QUIT; SETTINGS opens the settings screen
// ("PauseScreen", whose EXIT leads to the scene list's entry 1). Every race scene
// carries one, so the stored settings are applied in the race too. With `ghostSwitch`
// the panel also holds "GhostButton", which shows and hides the race's ghost car.
engine::SceneObject& BuildPauseMenu(engine::Scene& scene, engine::Transform* parent, engine::Vec2 pauseAt,
                                   bool ghostSwitch = false);

}  // namespace content
