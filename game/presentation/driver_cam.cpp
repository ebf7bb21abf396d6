/*
 * Splits following the seat over three hooks: the first frame snaps to it and records the camera's
 * starting field of view, physics steps turn and widen, and the after-frame hook sets the
 * position.
 */
#include "game/presentation/driver_cam.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/vehicles/car_engine.h"

namespace game {

void DriverCam::OnFirstFrame() {
  engine::Transform* seat = _target.Get();
  if (!seat) return;
  _cam = GetSceneObject().GetComponent<engine::Camera>();
  GetTransform().SetPosition(seat->Position());
  if (_cam) _defaultFOV = _cam->fieldOfView;
}

void DriverCam::OnPhysicsStep() {
  engine::Transform* seat = _target.Get();
  if (!seat) return;
  engine::Transform& own = GetTransform();
  // With the default factors and a 0.02 s step, 15 * 1 * 0.02 turns 0.3 of the remaining angle.
  const float t = _rotationalDamping * _virtualSensitivy * GetRuntime().GetTime().deltaTime;
  own.SetRotation(engine::Slerp(own.Rotation(), seat->Rotation(), t));
  const CarEngine* car = _car.Get();
  // A camera starting at 40 degrees shows 46 at speed 6 and stays at 50 from speed 10 up.
  if (_cam && car) _cam->fieldOfView = std::min(_defaultFOV + car->CurrentSpeed(), kMaxFieldOfView);
}

void DriverCam::OnAfterFrame() {
  if (engine::Transform* seat = _target.Get()) GetTransform().SetPosition(seat->Position());
}

}  // namespace game
