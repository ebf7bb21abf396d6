/*
 * Turns the rising lap counts of the cars listed by Watch into lap durations, as each physics step
 * compares a car's count with the number of times it has stored.
 */
#include "game/race/lap_clock.h"

#include "engine/scene/runtime.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"

namespace game {

void LapClock::Watch(game::LapsManager& manager, int lapCount) {
  manager_ = &manager;
  lapCount_ = static_cast<size_t>(lapCount > 0 ? lapCount : 0);
  cars_.clear();
  for (const auto& laps : manager.cars) {
    if (!laps) continue;
    Car car;
    car.laps = laps;
    car.lapTimes.reserve(lapCount_);
    cars_.push_back(std::move(car));
  }
}

void LapClock::OnPhysicsStep(float) {
  const game::LapsManager* manager = manager_.Get();
  if (!manager) return;
  const float now = engine::Runtime::Current().GetTime().time - manager->startTime;
  for (Car& car : cars_) {
    const game::CarLaps* laps = car.laps.Get();
    // A car that finished drives on; only the race's laps are timed.
    if (!laps || car.lapTimes.size() >= lapCount_ || laps->currentLap <= static_cast<int>(car.lapTimes.size())) continue;
    // One time is stored per car and step: crossings at 61.5 s and 120.0 s of race time give laps
    // of 61.5 and 58.5.
    car.lapTimes.push_back(now - car.lapStart);
    car.lapStart = now;
  }
}

}  // namespace game
