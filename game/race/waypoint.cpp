#include "game/race/waypoint.h"

#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"

namespace game {

void Waypoint::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject& entering = other.GetSceneObject();
  // An AI car's look-ahead sensor is not the car passing.
  if (entering.CompareTag("Detector")) return;
  entering.SendMessageUpwards("OnWaypoint", engine::MessageArg(*this));
}

}  // namespace game
