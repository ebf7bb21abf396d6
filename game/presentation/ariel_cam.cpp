/*
 * Each frame the orbit angle advances by speed times frame time, then the camera is placed, turned
 * about the target and aimed at it.
 */
#include "game/presentation/ariel_cam.h"

#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace game {

void ArielCam::OnFirstFrame() {
  if (!Target) engine::Log::Info("Ariel Cam Error: A Target Game Object must be assigned.");
  _orbitAngle = InitialAngle;
}

void ArielCam::OnAfterFrame() {
  engine::Transform* target = Target.Get();
  engine::Transform* moved = _transform.Get();
  if (!target || !moved) return;
  _orbitAngle += OrbitSpeed * GetRuntime().GetTime().deltaTime;
  // One correction per frame; exactly 0 and 360 stay as they are.
  if (_orbitAngle > 360.0f)
    _orbitAngle -= 360.0f;
  else if (_orbitAngle < 0.0f)
    _orbitAngle += 360.0f;
  const engine::Vec3 centre = target->Position();
  // Starts again from the plain offset, so the whole angle is applied below and no error builds up
  // from frame to frame.
  moved->SetPosition(centre + Offset);
  moved->RotateAround(centre, engine::Vec3::Up(), _orbitAngle);
  moved->SetRotation(engine::Quat::LookRotation(centre - moved->Position()));
}

}  // namespace game
