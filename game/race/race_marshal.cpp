#include "game/race/race_marshal.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/vehicles/car_engine.h"

namespace game {

void RaceMarshal::OnFirstFrame() {
  watches_.assign(trackers.size(), Watch{});
  resetsAt.assign(trackers.size(), {});
}

engine::Vec3 RaceMarshal::ClearSpot(size_t car, float progress, engine::Vec3& direction, float& back) const {
  WaypointManager& route = *trackers[car]->_waypointManager;
  // On the route, then a lane either side (the road is 14 m wide), then the same a car's length back.
  constexpr float kLane = 3.5f, kBack = 8.0f;
  constexpr float kSides[] = {0.0f, kLane, -kLane};
  RoutePoint first = route.GetRoutePoint(progress);
  for (float behind : {0.0f, kBack, 2.0f * kBack}) {
    const RoutePoint at = behind == 0.0f ? first : route.GetRoutePoint(std::max(progress - behind, 0.0f));
    for (float side : kSides) {
      const engine::Vec3 spot = at.position + engine::RightOf(at.direction) * side;
      bool clear = true;
      for (size_t k = 0; k < trackers.size() && clear; ++k)
        if (k != car && trackers[k])
          clear = engine::Distance(engine::Flat(trackers[k]->GetTransform().Position()), engine::Flat(spot)) >= clearance;
      if (clear) {
        direction = at.direction;
        back = behind;
        return spot;
      }
    }
  }
  direction = first.direction;
  back = 0.0f;
  return first.position;
}

void RaceMarshal::OnFrame() {
  const float dt = GetRuntime().GetTime().deltaTime;
  for (size_t k = 0; k < trackers.size() && k < watches_.size(); ++k) {
    game::TrackManager* tracker = trackers[k].Get();
    Watch& watch = watches_[k];
    if (!tracker || !tracker->_waypointManager) continue;
    auto* car = tracker->GetSceneObject().GetComponent<game::CarEngine>();
    const float progress = tracker->_progressDistance;
    // Off the route (off the world, through the ground) a car is put back at once, even
    // one still behind the start line: no wait for it to stop making progress.
    const bool off = car && tracker->OffRoute();
    if (!off && (!car || !car->_start || progress <= 0.0f || progress > watch.best + minimumGain)) {
      watch = {progress, 0.0f};
      continue;
    }
    watch.since += dt;
    if (!off && watch.since < stuckTime) continue;

    engine::Vec3 direction;
    float back = 0.0f;
    const engine::Vec3 spot = ClearSpot(k, progress, direction, back);
    engine::Transform& t = tracker->GetTransform();
    t.SetPositionAndRotation(spot, engine::Quat::LookRotation(direction, engine::Vec3::Up()));
    if (engine::Rigidbody* body = car->Body()) {
      body->SetVelocity(engine::Vec3::Zero());
      body->SetAngularVelocity(engine::Vec3::Zero());
    }
    // Put back behind its progress, it has those metres to make up before it gains any.
    watch.since = back > 0.0f ? -stuckTime : 0.0f;
    ++resets;
    resetsAt[k].push_back(std::fmod(progress, TrackManager::kLapLength));
  }
}

}  // namespace game
