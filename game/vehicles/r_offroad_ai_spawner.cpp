#include "game/vehicles/r_offroad_ai_spawner.h"

#include "engine/scene/runtime.h"
#include "engine/scene/transform.h"
#include "game/progression/car_random_color.h"
#include "game/vehicles/ai_drift_scorer.h"
#include "vehicle_kit/ai_car_controller.h"

namespace game {

void r_OffroadAISpawner::OnFirstFrame() {
  if (spawningVehicles.empty()) return;
  const int i = GetRuntime().GetRandom().Range(0, static_cast<int>(spawningVehicles.size()));
  const vehicle_kit::CarController* candidate = spawningVehicles[static_cast<size_t>(i)].Get();
  if (!candidate) return;
  engine::Runtime& rt = GetRuntime();
  const engine::Template* tmpl = rt.GetResources().FindTemplate(candidate->GetSceneObject().Name());
  if (!tmpl) return;

  engine::Transform& here = GetTransform();
  engine::SceneObject& car = rt.Instantiate(*tmpl, here.Position(), here.Rotation());

  if (auto* controller = car.GetComponent<vehicle_kit::CarController>()) {
    controller->GetSceneObject().SetTag("OffroadSpawn");
    // An AI car must never feed the player's drift score: it has a scorer of its own, if any.
    controller->useDriftManager = false;
    GiveOwnDriftScorer(car);
    controller->wheelDrive = vehicle_kit::WheelDrive::All;
    controller->maxSpeed = m_AIMaxSpeed;
    controller->engineRunning = true;
    m_SpawnedAI = controller;
  }
  if (auto* ai = car.GetComponent<vehicle_kit::AICarController>()) {
    // Route first, so the driver's on-enable already sees where to go.
    ai->aiMode = vehicle_kit::AIMode::FollowWaypoints;
    ai->waypointsContainer = m_Container;
    ai->currentWaypoint = m_SpawnPoint;
    ai->SetEnabled(true);
  }
  car.GetTransform().SetParent(&here);

  if (auto* look = car.GetComponent<CarRandomColor>()) look->SetEnabled(true);

  if (engine::Transform* spot = car.GetTransform().Find("Raycast Spot")) {
    rcp = &spot->GetSceneObject();
    rcp->SetActive(false);
  }
}

void r_OffroadAISpawner::OnPhysicsStep() {
  // Whatever clears the flag (a race start, a finish), this car keeps driving.
  if (m_SpawnedAI && !m_SpawnedAI->playerControlled) m_SpawnedAI->playerControlled = true;
}

}  // namespace game
