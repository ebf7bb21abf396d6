#pragma once
#include <array>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {
class MeshRenderer;
class Scene;
}
namespace game {
class CarEngine;
class UiManager;
}  // namespace game

namespace content {

// Names the race scene and its tests rely on.
inline constexpr const char* kDriverCameraName = "Driver Camera";
inline constexpr const char* kDollyCameraName = "Dolly Camera";
inline constexpr const char* kCameraButtonName = "Camera Button";

struct OwnRaceHudSetup {
  std::array<game::CarEngine*, 4> cars{};  // car 0 is the player's; each carries its TrackManager
  int totalLaps = 3;
  // The front of the starting grid, facing the way the race goes.
  engine::Vec3 gridPosition;
  engine::Quat gridRotation;
  // Where the trackside camera stands (it turns to follow the player).
  engine::Vec3 tracksidePosition{20.0f, 6.0f, 0.0f};
  // The three start lamps on the track's gantry; none: lamps of their own over the grid.
  std::vector<engine::Handle<engine::MeshRenderer>> startLamps;
};

// The race HUD of a race of our own cars, as an editor would lay it out: the
// canvas with speed, gear, revs, place and lap, the camera button, the cockpit
// dashboard, the final menu; the start lamps over the grid with their red and
// green materials; the race cameras (chase, "Driver Camera", aerial, trackside,
// orbit), the final camera, the rear-view mirror and the mini-map with their
// render textures and on-screen surfaces; the dolly camera that opens the race;
// the count-down timer with its dialogue; and the scene's event system.
// Call after the cars (with their trackers) have been added to the scene.
game::UiManager& BuildOwnRaceHud(engine::Scene& scene, const OwnRaceHudSetup& setup);

}  // namespace content
