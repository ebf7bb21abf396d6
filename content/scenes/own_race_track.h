#pragma once
#include <array>

#include "engine/scene/object.h"

namespace engine {
class Scene;
}
namespace game {
class CarEngine;
class TrackManager;
class UiManager;
class WaypointManager;
}  // namespace game

namespace content {

inline constexpr int kOwnRaceLaps = 3;

// The race of the game's own cars: the route track, four CarEngine cars on the
// grid in an order drawn from the race's seed (car 0 the player's with CarControl,
// cars 1-3 with AiControl and an eye on the traffic, each with its slot in a RaceEntry), each
// followed by its TrackManager, a marshal for stuck cars, and the race HUD with
// its start lights, cameras, mirror, mini-map and the dolly camera.
void BuildOwnRaceScene(engine::Scene& scene, int laps = kOwnRaceLaps);

// What a runner, a test or a bench wants to hold of a built race.
struct OwnRaceScene {
  engine::Handle<game::UiManager> hud;
  engine::Handle<game::WaypointManager> route;
  std::array<engine::Handle<game::CarEngine>, 4> cars;
  std::array<engine::Handle<game::TrackManager>, 4> trackers;
};
// The parts of the loaded race scene, found through its HUD; empty when it is not loaded.
OwnRaceScene FindOwnRace();

}  // namespace content
