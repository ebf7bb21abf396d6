/*
 * Sets up a drift race for four cars: car 0 is driven by the player, the other three by the AI.
 * Each car gets a target object of its own, which both the car and its route tracker are given, so
 * the tracker can move the point the car is steered for. The trackers are then handed to the
 * marshal in car order.
 */
#include "content/scenes/drift_race_track.h"

#include <string>

#include "content/cars/own_car.h"
#include "content/race_marshal.h"
#include "content/tracks/route_track.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_engine.h"

namespace content {

namespace {

// Paint of cars 0..3: the player's blue, then the rivals.
const engine::Color kCarColors[4] = {
    {0.10f, 0.30f, 0.85f, 1.0f}, {0.85f, 0.12f, 0.10f, 1.0f}, {0.95f, 0.80f, 0.10f, 1.0f}, {0.15f, 0.70f, 0.25f, 1.0f}};
// Grid slot of cars 0..3 (front row first): the player starts from the back.
const int kGridSlot[4] = {3, 0, 1, 2};

}  // namespace

void BuildDriftRaceTrackScene(engine::Scene& scene) {
  engine::Runtime& runtime = scene.GetRuntime();
  RouteTrack track = BuildRouteTrack(LoadRouteTrack("drift_race_track"), game::TrackManager::kLapLength);

  engine::Runtime::BuildScope scope(runtime);
  auto& marshal = scene.CreateObject("Race Marshal").AddComponent<RaceMarshal>();
  for (int k = 0; k < 4; ++k) {
    // The modulo wraps slots on a short grid: with three places, car 0's slot 3 becomes 0, which
    // car 1 also takes. The grid must hold at least one place.
    const GridSlot& slot = track.track.grid[static_cast<size_t>(kGridSlot[k]) % track.track.grid.size()];
    const std::string name = k == 0 ? "Player Car" : "Rival Car " + std::to_string(k);
    // The look-ahead target the tracker moves and the AI steers for.
    engine::GameObject& target = scene.CreateObject(name + " Target");
    target.GetTransform().SetPositionAndRotation(slot.position, slot.rotation);

    engine::GameObject& root = scene.CreateObject(name);
    root.GetTransform().SetPositionAndRotation(slot.position, slot.rotation);
    OwnCarSpec setup;
    setup.bodyColor = kCarColors[k];
    BuildOwnCar(root, setup, k == 0 ? OwnCarDriver::Player : OwnCarDriver::Ai, &target.GetTransform());
    // A car without an AiControl is simply passed over.
    if (auto* ai = root.GetComponent<game::AiControl>()) ai->_start = true;
    game::TrackManager& tracker = AddRouteTracker(root, *track.route, target.GetTransform(), setup);
    // Appended in loop order, so index 0 is the player's tracker.
    marshal.trackers.emplace_back(tracker);
  }
}

}  // namespace content
