#include "game/race/car_laps.h"

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/progression/car_random_color.h"
#include "game/progression/p_deadbody.h"
#include "game/race/laps_manager.h"
#include "game/race/waypoint.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/camera_rig.h"
#include "vehicle_kit/car_controller.h"

namespace game {

void CarLaps::OnCreate() {
  currentLap = 0;
  currentWaypoint = 1;
  isLastWaypoint = false;
}

void CarLaps::OnFirstFrame() {
  LapsManager::RegisterCar(*this);

  engine::SceneObject& car = GetSceneObject();
  // With random colours on, CarRandomColor says the colour itself (kPaintedMessage).
  auto* randomColor = car.GetComponent<CarRandomColor>();
  if (!randomColor || !randomColor->Enabled()) {
    if (auto* body = car.GetComponentInChildren<p_Deadbody>(/*includeInactive=*/true)) {
      auto* renderer = body->GetSceneObject().GetComponent<engine::MeshRenderer>();
      // Read through the shared material: looking must not give the renderer its own copy.
      if (renderer && renderer->material) carColor = renderer->material->color;
    }
  }

  // The player's car carries the AI driver switched off; a car without one has no
  // driver but the player.
  auto* ai = car.GetComponent<vehicle_kit::AICarController>();
  isPlayer = !ai || !ai->Enabled();
}

bool CarLaps::OnMessage(std::string_view name, engine::MessageArg arg) {
  if (name == kPaintedMessage) {
    if (const engine::Color* color = arg.As<engine::Color>()) carColor = *color;
    return true;
  }
  if (name != "OnWaypoint") return false;
  if (const Waypoint* waypoint = arg.As<Waypoint>()) OnWaypoint(*waypoint);
  return true;
}

void CarLaps::OnWaypoint(const Waypoint& waypoint) {
  if (isLastWaypoint) {
    if (waypoint.num != 0) return;
    ++currentLap;
    currentWaypoint = 0;
    isLastWaypoint = false;
    // Equality, not >=: a finished car that keeps driving never finishes twice.
    if (currentLap == LapsManager::lapsCount) Finish();
    return;
  }
  if (waypoint.num == currentWaypoint + 1) {
    currentWaypoint = waypoint.num;
    isLastWaypoint = waypoint.isLast;
  }
}

void CarLaps::Finish() {
  LapsManager::UnregisterCar(*this);
  engine::Runtime& runtime = GetRuntime();
  if (isPlayer) {
    if (auto* controller = GetSceneObject().GetComponent<vehicle_kit::CarController>())
      controller->playerControlled = false;
    // Once per race, so the scene search is affordable here.
    if (auto* rig = runtime.FindObjectOfType<vehicle_kit::CameraRig>()) {
      rig->SetCinematicMode(true);
      rig->canChangeCamera = false;
    }
  } else {
    runtime.Destroy(GetSceneObject(), kFinishedAIDestroyDelay);
  }
}

}  // namespace game
