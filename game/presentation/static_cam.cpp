/*
 * Turns the camera toward its target after each frame, unless tracking is off or there is no
 * target.
 */
#include "game/presentation/static_cam.h"

namespace game {

void StaticCam::OnAfterFrame() {
  engine::Transform* looked = target.Get();
  if (!looked || !TrackTarget) return;
  const engine::Vec3 d = looked->Position() - GetTransform().Position();
  // A zero vector has no direction to look along, so the old rotation stays.
  if (d == engine::Vec3::Zero()) return;
  GetTransform().SetRotation(engine::Quat::LookRotation(d));
}

}  // namespace game
