#include "game/race/race_marshal.h"

#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/vehicles/car_engine.h"

namespace game {

void RaceMarshal::OnFirstFrame() { watches_.assign(trackers.size(), Watch{}); }

void RaceMarshal::OnFrame() {
  const float dt = GetRuntime().GetTime().deltaTime;
  for (size_t k = 0; k < trackers.size() && k < watches_.size(); ++k) {
    game::TrackManager* tracker = trackers[k].Get();
    Watch& watch = watches_[k];
    if (!tracker || !tracker->_waypointManager) continue;
    auto* car = tracker->GetSceneObject().GetComponent<game::CarEngine>();
    const float progress = tracker->_progressDistance;
    if (!car || !car->_start || progress <= 0.0f || progress > watch.best + minimumGain) {
      watch = {progress, 0.0f};
      continue;
    }
    watch.since += dt;
    if (watch.since < stuckTime) continue;

    game::RoutePoint at = tracker->_waypointManager->GetRoutePoint(progress);
    engine::Transform& t = tracker->GetTransform();
    t.SetPositionAndRotation(at.position, engine::Quat::LookRotation(at.direction, engine::Vec3::Up()));
    if (engine::Rigidbody* body = car->Body()) {
      body->SetVelocity(engine::Vec3::Zero());
      body->SetAngularVelocity(engine::Vec3::Zero());
    }
    watch.since = 0.0f;
    ++resets;
  }
}

}  // namespace game
