#include "game/vehicles/car_control.h"

#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/vehicles/car_engine.h"

namespace game {

void CarControl::OnCreate() { car = GetSceneObject().GetComponent<CarEngine>(); }

void CarControl::OnPhysicsStep() {
  CarEngine* engine = car.Get();
  if (!engine) return;
  const engine::Input& input = GetRuntime().Service<engine::Input>();
  const float steering = input.GetAxis("Horizontal");
  const float accel = input.GetAxis("Vertical");
  const float handbrake = input.GetAxis("Jump");
  // One stick for both: pulled back it brakes while rolling forward and reverses from a stop.
  engine->GetInput(steering, accel, accel, handbrake);
}

}  // namespace game
