/*
 * Puts each frame's turn in front of the local rotation, so the axis is the parent's up even when
 * the object is tilted.
 */
#include "game/presentation/turntable.h"

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void Turntable::OnFrame() {
  engine::Transform& t = GetTransform();
  const float step = degreesPerSecond * GetRuntime().GetTime().unscaledDeltaTime;
  t.SetLocalRotation(engine::Quat::AngleAxis(step, engine::Vec3::Up()) * t.LocalRotation());
}

}  // namespace game
