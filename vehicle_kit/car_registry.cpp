/*
 * Keeps one entry per registered car and refreshes positions and velocities only when the game
 * time or frame count has changed, so callers within one step share a snapshot.
 */
#include "vehicle_kit/car_registry.h"

#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "vehicle_kit/car_controller.h"

namespace vehicle_kit {

void CarRegistry::Add(CarController& car) {
  for (const Entry& e : cars_)
    if (e.car == &car) return;
  if (cars_.capacity() == 0) cars_.reserve(128);
  cars_.push_back({&car, car.Body(), {}, {}});
  // Forces the next Cars() call to refill, since the new entry still holds default position and
  // velocity.
  snapshotFrame_ = -1;
}

void CarRegistry::Remove(CarController& car) {
  auto it = std::find_if(cars_.begin(), cars_.end(), [&](const Entry& e) { return e.car == &car; });
  if (it != cars_.end()) cars_.erase(it);  // keeps the order, so every run scans alike
}

const std::vector<CarRegistry::Entry>& CarRegistry::Cars() {
  const engine::Runtime& runtime = engine::Runtime::Current();
  const double now = runtime.GameTimeExact();
  const long frame = runtime.GetTime().frameCount;
  if (now != snapshotAt_ || frame != snapshotFrame_) {
    snapshotAt_ = now;
    snapshotFrame_ = frame;
    for (Entry& e : cars_) {
      // A car may have had no body when added, so the lookup is retried at each refresh.
      if (!e.body) e.body = e.car->Body();
      if (!e.body) continue;
      e.position = e.body->Position();
      e.velocity = e.body->Velocity();
    }
  }
  return cars_;
}

}  // namespace vehicle_kit
