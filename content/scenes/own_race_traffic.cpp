#include "content/scenes/own_race_traffic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_engine.h"

namespace content {

namespace {

// Metres right of the route of a position whose route progress is `progress`.
float LateralOf(game::WaypointManager& route, float progress, engine::Vec3 position) {
  const game::RoutePoint at = route.GetRoutePoint(progress);
  return engine::Dot(position - at.position, engine::RightOf(at.direction));
}

// A distance along the route within half a lap either way: cars a lap apart are neighbours too.
float WithinHalfALap(float gap) {
  constexpr float lap = game::TrackManager::kLapLength;
  gap = std::fmod(gap, lap);
  if (gap > 0.5f * lap) gap -= lap;
  if (gap < -0.5f * lap) gap += lap;
  return gap;
}

}  // namespace

void RouteTraffic::Find(const game::TrackManager& self) {
  if (found_) return;
  found_ = true;
  std::vector<game::TrackManager*> trackers;
  self.GetSceneObject().GetScene().FindObjectsOfType(trackers);
  for (game::TrackManager* other : trackers)
    if (other != &self)
      if (auto* car = other->GetSceneObject().GetComponent<game::CarEngine>()) others_.push_back({*other, *car});
}

RouteTraffic::Way RouteTraffic::Step(const game::TrackManager& self, const game::CarEngine& car, float dt) {
  Way way{0.0f, std::numeric_limits<float>::infinity(), 0.0f, false};
  game::WaypointManager& route = *self._waypointManager;
  const float progress = self._progressDistance;
  const float ourMps = car.GetCurrentMPS();
  const float ourLateral = LateralOf(route, progress, car.GetTransform().Position());
  const engine::Vec3 along = route.GetRoutePoint(progress).direction;
  // The first lane is the one the car stands in: off the grid the cars keep their own
  // lines instead of all steering for the route at once, into each other.
  if (!started_) {
    started_ = true;
    offset_ = engine::Clamp(ourLateral, -maxOffset, maxOffset);
  }
  struct Near {
    float gap, lateral, mps;
  };
  std::array<Near, 8> near{};
  size_t count = 0;
  for (const Other& other : others_) {
    const game::TrackManager* tracker = other.tracker.Get();
    const game::CarEngine* them = other.car.Get();
    if (!tracker || !them || count == near.size()) continue;
    float gap = WithinHalfALap(tracker->_progressDistance - progress);
    // Behind the start line progress reads 0: on the grid the order is in the positions.
    if (progress <= 0.0f || tracker->_progressDistance <= 0.0f)
      gap = engine::Dot(them->GetTransform().Position() - car.GetTransform().Position(), along);
    const float closing = std::max(0.0f, ourMps - them->GetCurrentMPS());
    // Alongside or ahead within the time it takes to close up on it.
    if (gap < -std::max(0.7f * followGap, behindGap) || gap > followGap + lookGap + closing * trafficSeconds) continue;
    way.beside = way.beside || std::fabs(gap) < besideGap;
    near[count++] = {gap, LateralOf(route, tracker->_progressDistance, them->GetTransform().Position()),
                     them->GetCurrentMPS()};
  }
  auto free = [&](float lane) {
    for (size_t i = 0; i < count; ++i)
      if (std::fabs(lane - near[i].lateral) < passGap - 0.2f) return false;
    return true;
  };
  // The side the road bends to ahead (+1 right, -1 left, 0 near straight).
  const float bend = engine::Dot(route.GetRoutePoint(progress + bendAhead).direction, engine::RightOf(along));
  const float inside = std::fabs(bend) > 0.17f ? engine::Sign(bend) : 0.0f;
  // Back on the route when it is clear, else on in the lane it is in, else the nearest
  // clear lane, the inside of the bend ahead first.
  float lane = offset_;
  if (free(0.0f)) {
    lane = 0.0f;
  } else if (!free(offset_)) {
    float best = std::numeric_limits<float>::infinity(), bestCost = best;
    for (size_t i = 0; i < count; ++i)
      for (float side : {-1.0f, 1.0f}) {
        const float candidate = engine::Clamp(near[i].lateral + side * passGap, -maxOffset, maxOffset);
        const float cost = std::fabs(candidate - offset_) + (side * inside < 0.0f ? insidePreference : 0.0f);
        if (free(candidate) && cost < bestCost) {
          best = candidate;
          bestCost = cost;
        }
      }
    if (std::isfinite(best)) lane = best;
  }
  const float laneStep = laneChangeRate * dt;
  offset_ += engine::Clamp(lane - offset_, -laneStep, laneStep);
  way.offset = offset_;
  way.lateral = ourLateral;
  // Not yet beside a car ahead: no faster than it can still slow to that car's pace behind it.
  for (size_t i = 0; i < count; ++i) {
    const Near& ahead = near[i];
    if (ahead.gap <= 0.0f || std::fabs(ahead.lateral - ourLateral) >= bodyClear) continue;
    const float room = ahead.gap - followGap;
    const float pace = std::max(ahead.mps, 0.0f);
    float most = room > 0.0f ? std::sqrt(pace * pace + 2.0f * brakingDecel * room) : pace + room;
    // Behind a car standing still (stalled on the grid, spun) with a lane clear of it
    // chosen: on at a crawl, steering out, rather than waiting behind it for ever.
    if (std::fabs(lane - ahead.lateral) >= passGap - 0.2f) most = std::max(most, creepMps);
    way.mps = std::min(way.mps, most);
  }
  return way;
}

void OwnRaceTrafficAdvice::OnPhysicsStep() {
  if (!ai_ || !tracker_ || !car_) {
    ai_ = GetSceneObject().GetComponent<game::AiControl>();
    tracker_ = GetSceneObject().GetComponent<game::TrackManager>();
    car_ = GetSceneObject().GetComponent<game::CarEngine>();
    if (!ai_ || !tracker_ || !car_) return;
    traffic.Find(*tracker_);
    traffic.laneChangeRate = 1.5f;
    traffic.followGap = 5.0f;
    traffic.brakingDecel = 9.0f;
    traffic.lookGap = 25.0f;
  }
  if (!tracker_->_waypointManager) return;
  const RouteTraffic::Way way = traffic.Step(*tracker_, *car_, GetRuntime().GetTime().deltaTime);
  // The driver aims at a point far up the road, so through a bend its car drifts off the
  // lane it was given (into the car beside it, or the car it passes then holds it behind):
  // off the route or with a car beside it, the aim leans against that drift, and the car
  // does not wander.
  const float passing = way.beside ? 1.0f : std::min(1.0f, std::fabs(way.offset) / traffic.passGap);
  ai_->_passOffset = engine::Clamp(way.offset + passing * laneHold * (way.offset - way.lateral), -aimLimit, aimLimit);
  ai_->_wanderShare = 1.0f - passing;
  ai_->_trafficSpeed = way.mps * game::CarEngine::kSpeedUnitsPerMps;
}

void CarContacts::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.rigidbody && collision.rigidbody->GetSceneObject().GetComponent<game::CarEngine>()) ++touches;
}

}  // namespace content
