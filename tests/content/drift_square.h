#pragma once
// A square track of 300 m sides alone in a runtime (the start line mid-side, so 150 m
// minus a corner's radius of straight to the first corner) and a kit car on its grid that
// feeds the race's drift scorer as in a lap race, registered as the player's.
#include "content/cars/kit_car.h"
#include "content/tracks/track_builder.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/drift/drift_collision.h"
#include "game/drift/drift_manager.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace testing_support {

struct DriftSquare {
  content::TrackBuild track;
  vehicle_kit::CarController* car = nullptr;
  game::DriftManager* scorer = nullptr;
};

inline DriftSquare BuildDriftSquare(engine::Runtime& runtime, float cornerRadius, float roadWidth) {
  const engine::Vec2 corners[] = {{0, 0}, {0, 300}, {300, 300}, {300, 0}};
  content::TrackSetup desc;
  desc.centreline = content::RoundedPolygon(corners, cornerRadius, 1.0f);
  desc.roadWidth = roadWidth;
  desc.gridSlots = 1;
  DriftSquare square;
  square.track = content::BuildTrack(desc);
  {
    engine::Runtime::BuildScope scope(runtime);
    square.scorer = &runtime.CreateObject("DriftManager").AddComponent<game::DriftManager>();
    engine::SceneObject& root = runtime.CreateObject("Car");
    root.GetTransform().SetPositionAndRotation(square.track.grid[0].position, square.track.grid[0].rotation);
    content::BuildKitCar(root);
    root.AddComponent<game::DriftCollision>();
    square.car = root.GetComponent<vehicle_kit::CarController>();
    square.car->useDriftManager = true;
  }
  vehicle_kit::PlayerRegistry::Get().RegisterPlayerVehicle(*square.car, true);
  return square;
}

}  // namespace testing_support
