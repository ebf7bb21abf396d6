#include "content/scenes/own_race_track.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "content/cars/own_car.h"
#include "game/race/ghost_car.h"
#include "game/race/race_marshal.h"
#include "content/scenes/own_race_hud.h"
#include "content/scenes/own_race_traffic.h"
#include "content/scenes/race_entry.h"
#include "content/tracks/route_track.h"
#include "content/visuals/track_dressing.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "game/presentation/ui_manager.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/state/scene_names.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_engine.h"

namespace content {

namespace {

// Paint of cars 0..3: the player's blue, then the rivals.
const engine::Color kCarColors[4] = {
    {0.10f, 0.30f, 0.85f, 1.0f}, {0.85f, 0.12f, 0.10f, 1.0f}, {0.95f, 0.80f, 0.10f, 1.0f}, {0.15f, 0.70f, 0.25f, 1.0f}};
// The trackside camera stands this far along the road (the braking zone at the end of
// the main straight) and beside it.
constexpr float kTracksideAt = 300.0f;
constexpr float kTracksideAside = 20.0f;
constexpr float kTracksideHeight = 6.0f;
// The slowest rival's share of the car's full pace.
constexpr float kRivalPaceMin = 0.9f;
constexpr float kRivalPaceMax = 1.03f;

}  // namespace

void BuildOwnRaceScene(engine::Scene& scene, int laps) {
  engine::Runtime& runtime = scene.GetRuntime();
  RouteTrack track = BuildRouteTrack(LoadRouteTrack("drift_race_track"), game::TrackManager::kLapLength);
  const OwnCarSetup carSetup = LoadOwnCar("own_car");

  engine::Runtime::BuildScope scope(runtime);
  auto& marshal = scene.CreateObject("Race Marshal").AddComponent<game::RaceMarshal>();
  OwnRaceHudSetup hud;
  hud.totalLaps = laps;
  // Every car's slot from the seed: who has the clear road in front is not the same race
  // after race (the player from the back and the same rival on pole decided most races).
  std::array<int, 4> slots = {0, 1, 2, 3};
  for (size_t k = slots.size() - 1; k > 0; --k)
    std::swap(slots[k], slots[static_cast<size_t>(runtime.GetRandom().Range(0, static_cast<int>(k) + 1))]);
  for (int k = 0; k < 4; ++k) {
    const int gridSlot = slots[static_cast<size_t>(k)];
    const GridSlot& slot = track.track.grid[static_cast<size_t>(gridSlot) % track.track.grid.size()];
    const std::string name = k == 0 ? "Player Car" : "Rival Car " + std::to_string(k);
    // The look-ahead target the tracker moves and the AI steers for.
    engine::SceneObject& target = scene.CreateObject(name + " Target");
    target.GetTransform().SetPositionAndRotation(slot.position, slot.rotation);

    engine::SceneObject& root = scene.CreateObject(name);
    root.GetTransform().SetPositionAndRotation(slot.position, slot.rotation);
    OwnCarSetup setup = carSetup;
    setup.bodyColor = kCarColors[k];
    // Each rival's pace from the race's seed: its top speed and how fast it dares the
    // corners, so the grid does not decide the race.
    if (k > 0) {
      const float pace = runtime.GetRandom().Range(kRivalPaceMin, kRivalPaceMax);
      setup.topSpeed *= pace;
      setup.aiCautiousSpeedFactor *= pace;
    }
    hud.cars[static_cast<size_t>(k)] =
        &BuildOwnCar(root, setup, k == 0 ? OwnCarDriver::Player : OwnCarDriver::Ai, &target.GetTransform());
    if (auto* ai = root.GetComponent<game::AiControl>()) {
      ai->_start = true;
      root.AddComponent<OwnRaceTrafficAdvice>();
    }
    root.AddComponent<RaceEntry>().gridSlot = gridSlot;
    root.AddComponent<CarContacts>();
    marshal.trackers.emplace_back(AddRouteTracker(root, *track.route, target.GetTransform(), setup));
  }

  const GridSlot& front = track.track.grid.front();
  hud.gridPosition = front.position;
  hud.gridRotation = front.rotation;
  hud.startLamps = BuildStartLamps(track.track, 3, nullptr);
  // From the road's centreline: the route answers no queries before its on-create.
  const engine::Vec3 along = track.track.DirectionAt(kTracksideAt);
  const engine::Vec3 right{along.z, 0.0f, -along.x};
  hud.tracksidePosition =
      track.track.PointAt(kTracksideAt) + right * kTracksideAside + engine::Vec3{0.0f, kTracksideHeight, 0.0f};
  game::UiManager& ui = BuildOwnRaceHud(scene, hud);
  // The best lap of this circuit drives again beside the player.
  auto& ghost = scene.CreateObject("GhostCar").AddComponent<game::GhostCar>();
  ghost.car = hud.cars[0]->GetSceneObject();
  ghost.ownRaceLaps = [tracker = marshal.trackers.front(), ui = engine::Handle<game::UiManager>(ui)] {
    game::GhostCar::LapState laps;
    // The tracker counts from 1 on the line; behind it, on the grid, no lap is done yet.
    const game::TrackManager* t = tracker.Get();
    laps.lapsDone = t ? std::max(0, t->CurrentLap() - 1) : 0;
    const game::UiManager* h = ui.Get();
    laps.started = h && h->running;
    laps.finished = h && h->lap > h->totalLaps;
    return laps;
  };
  ghost.track = game::scenes::kRaceTrack;
}

OwnRaceScene FindOwnRace() {
  OwnRaceScene race;
  if (!engine::Runtime::HasCurrent()) return race;
  game::UiManager* hud = engine::Runtime::Current().FindObjectOfType<game::UiManager>();
  if (!hud) return race;
  race.hud = hud;
  for (size_t k = 0; k < race.cars.size() && k < hud->car.size(); ++k) {
    race.cars[k] = hud->car[k];
    race.trackers[k] = hud->carControl[k];
  }
  if (race.trackers[0]) race.route = race.trackers[0]->_waypointManager;
  return race;
}

}  // namespace content
