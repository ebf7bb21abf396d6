#pragma once
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

namespace game {
class CarLaps;
class LapsManager;

// Times every lap of every car of a lap race at the physics step that completes
// it, the clock the race manager times a finish by (seconds from its first
// frame), so a car's laps add up to its finish time. Nothing is allocated per step.
class LapClock : public engine::RuntimeService {
 public:
  struct Car {
    engine::Handle<game::CarLaps> laps;
    std::vector<float> lapTimes;
    float lapStart = 0.0f;  // race time the lap in progress began
  };

  // Times the cars registered with `manager` now, up to `lapCount` laps each.
  void Watch(game::LapsManager& manager, int lapCount);
  const std::vector<Car>& Cars() const { return cars_; }

  void OnPhysicsStep(float fixedDelta) override;

 private:
  engine::Handle<game::LapsManager> manager_;
  std::vector<Car> cars_;
  size_t lapCount_ = 0;
};

}  // namespace game
