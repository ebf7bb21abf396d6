/*
 * Drives the player's car round a closed loop of waypoints by setting input axes. LoadRoute copies
 * the waypoint positions at the first frame; each physics step then finds the nearest point,
 * steers at a spot further along and picks a speed from the bends to come. A handbrake flick and
 * then a reversing spell may override that result, the later one winning. The route helpers take
 * indices modulo the route's size, so they rely on OnPhysicsStep turning away short routes first.
 */
#include "content/race_bot.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace content {

using engine::Vec3;

void RaceBot::OnFirstFrame() { LoadRoute(); }

void RaceBot::LoadRoute() {
  route_.clear();
  if (auto* container = GetRuntime().FindObjectOfType<vehicle_kit::AIWaypointContainer>())
    for (const auto& w : container->waypoints)
      if (w) route_.push_back(w->Position());
}

int RaceBot::Nearest(Vec3 p) const {
  // Search forward from the last index only, so a crossing of the track never confuses it.
  int best = index_;
  float bestD = 1e30f;
  const int n = static_cast<int>(route_.size());
  for (int k = -2; k < 8; ++k) {
    // Adding n before the second modulo brings a negative index back into range: with 100 points
    // and index_ 0, k = -2 gives 98.
    int i = ((index_ + k) % n + n) % n;
    float d = (route_[i] - p).SqrLength();
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// Walks the loop segment by segment, using up metres. With 10 m to go and points 4 m and then 12 m
// on, 6 m remain after the first, so the result lies halfway along the second segment.
Vec3 RaceBot::PointAhead(int i, Vec3 from, float metres) const {
  const int n = static_cast<int>(route_.size());
  Vec3 at = from;
  for (int k = 1; k <= n; ++k) {
    Vec3 next = route_[(i + k) % n];
    float d = engine::Distance(at, next);
    if (d >= metres) return at + (next - at) * (metres / d);
    metres -= d;
    at = next;
  }
  return at;
}

float RaceBot::TurnAhead(int i, float metres) const {
  const int n = static_cast<int>(route_.size());
  float turn = 0.0f, run = 0.0f;
  for (int k = 0; k < n && run < metres; ++k) {
    Vec3 a = route_[(i + k) % n], b = route_[(i + k + 1) % n], c = route_[(i + k + 2) % n];
    Vec3 d1 = b - a, d2 = c - b;
    d1.y = d2.y = 0.0f;
    // Bends add up without their sign, so 30 degrees left and then 30 right count as 60, not 0.
    turn += std::fabs(engine::SignedAngle(d1, d2, Vec3::Up()));
    run += d1.Length();
  }
  return turn;
}

void RaceBot::OnPhysicsStep() {
  auto& input = GetRuntime().Service<engine::Input>();
  if (!car_) car_ = vehicle_kit::PlayerRegistry::Get().PlayerVehicle();
  vehicle_kit::CarController* car = car_.Get();
  if (!car || route_.size() < 3 || !car->playerControlled) {
    // Axes hold what was last set, so they are zeroed here or the last command would linger.
    input.SetAxis("Vertical", 0.0f);
    input.SetAxis("Horizontal", 0.0f);
    input.SetAxis("Jump", 0.0f);
    return;
  }
  const float dt = GetRuntime().GetTime().deltaTime;
  engine::Transform& t = car->GetTransform();
  Vec3 pos = t.Position();
  index_ = Nearest(pos);
  const float speed = car->SpeedKmh();

  // Steering toward a point ahead on the route, further ahead when faster.
  Vec3 target = PointAhead(index_, route_[index_], lookAhead + speed * 0.08f);
  Vec3 local = t.InverseTransformDirection(target - pos);
  // Holding z at 0.1 or more keeps the angle under a quarter turn, toward the target's side, even
  // when the target is behind.
  float steer = engine::Clamp(std::atan2(local.x, std::max(local.z, 0.1f)) * steerGain, -1.0f, 1.0f);

  // Speed from how much the road turns in the next stretch.
  float turn = TurnAhead(index_, 25.0f + speed * 0.45f);
  // A turn of 45 degrees is halfway from 10 to 80, so it asks for the mean of straightSpeed and
  // cornerSpeed.
  float wanted = engine::Lerp(straightSpeed, cornerSpeed, engine::InverseLerp(10.0f, 80.0f, turn));
  float throttle = speed < wanted ? 1.0f : (speed > wanted + 12.0f ? -1.0f : 0.15f);

  // A flick of the handbrake at corner entry throws the tail out; the steering then holds the slide.
  cooldown_ = std::max(0.0f, cooldown_ - dt);
  if (drift && handbrakeTimer_ <= 0.0f && cooldown_ <= 0.0f && speed > driftEntrySpeed &&
      TurnAhead(index_, 18.0f) > 35.0f) {
    handbrakeTimer_ = 0.35f;
    cooldown_ = 2.5f;
  }
  bool handbrake = false;
  if (handbrakeTimer_ > 0.0f) {
    handbrakeTimer_ -= dt;
    handbrake = true;
    throttle = 0.6f;
  }

  // Stuck against something: back out for a moment.
  if (speed < 4.0f && throttle > 0.5f) stuckTime_ += dt;
  else stuckTime_ = 0.0f;
  if (stuckTime_ > 2.0f) {
    reverseTime_ = 1.2f;
    stuckTime_ = 0.0f;
  }
  if (reverseTime_ > 0.0f) {
    reverseTime_ -= dt;
    throttle = -1.0f;
    steer = -steer;
    handbrake = false;
  }

  input.SetAxis("Vertical", throttle);
  input.SetAxis("Horizontal", steer);
  input.SetAxis("Jump", handbrake ? 1.0f : 0.0f);
}

}  // namespace content
