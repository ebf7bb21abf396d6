/*
 * Glides a camera toward a point offset from its target, then switches the HUD to the race view
 * and deactivates its own object. The pose stored at creation is put back at every enable, so
 * activating the object again replays the glide from its start.
 */
#include "game/presentation/starting_grid_dolly_cam.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/presentation/ui_manager.h"

namespace game {

void StartingGridDollyCam::OnCreate() {
  resetPosition = GetTransform().Position();
  resetRotation = GetTransform().Rotation();
}

void StartingGridDollyCam::OnEnable() { ResetCamera(); }

void StartingGridDollyCam::ResetCamera() { GetTransform().SetPositionAndRotation(resetPosition, resetRotation); }

void StartingGridDollyCam::OnAfterFrame() {
  engine::Transform* grid = target.Get();
  if (!grid) return;
  engine::Transform& own = GetTransform();
  // The offset is given in the grid's own axes, so the goal turns with the grid.
  const engine::Vec3 goal = grid->Position() + grid->TransformDirection(targetOffSet);
  const engine::Vec3 delta = goal - own.Position();
  const float dist = delta.Length();
  // Never past the goal: a step that reaches it lands on it exactly.
  const float step = std::min(speed * GetRuntime().GetTime().deltaTime, dist);
  own.SetPosition(step >= dist ? goal : own.Position() + delta.Normalized() * step);
  // dist was measured before this frame's move, so the hand-over comes at the earliest one frame
  // after the camera gets within stopDistance.
  if (dist < stopDistance) {
    if (UiManager* hud = camManager.Get()) hud->IniciaStartGird();
    GetSceneObject().SetActive(false);
  }
  if (dist < lookDistance)
    lookAtTarget = true;
  else if (!lookAtTarget)
    return;
  own.LookAt(grid->Position(), engine::Vec3::Up());
}

}  // namespace game
