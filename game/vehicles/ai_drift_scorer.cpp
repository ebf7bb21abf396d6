/*
 * Builds a separate DriftManager on a child object of the car, with the rules of the scorer that
 * pays the player, and turns on drift scoring in the car's controller.
 */
#include "game/vehicles/ai_drift_scorer.h"

#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/drift/drift_manager.h"
#include "game/vehicles/raycast_spot.h"
#include "vehicle_kit/car_controller.h"

namespace game {

DriftManager* GiveOwnDriftScorer(engine::SceneObject& car) {
  auto* controller = car.GetComponent<vehicle_kit::CarController>();
  if (!controller) return nullptr;
  std::vector<DriftManager*> scorers;
  car.GetScene().FindObjectsOfType(scorers, /*includeInactive=*/true);
  const DriftManager* rules = nullptr;
  // Scorers made here have paysPlayer off and are passed over; if several pay the player, the last
  // one in the list wins.
  for (const DriftManager* scorer : scorers)
    if (scorer->paysPlayer) rules = scorer;
  if (!rules) return nullptr;
  engine::SceneObject& object = car.GetScene().CreateObject("Drift Scorer", &car.GetTransform());
  auto& own = object.AddComponent<DriftManager>();
  own.TakeRulesOf(*rules);
  own.paysPlayer = false;
  if (auto* spot = car.GetComponentInChildren<RaycastSpot>(/*includeInactive=*/true)) own.raycastSpot = &spot->GetTransform();
  controller->useDriftManager = true;
  return &own;
}

}  // namespace game
