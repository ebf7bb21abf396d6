#pragma once
#include <optional>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

namespace engine {
class SceneObject;
class WheelCollider;
}  // namespace engine

namespace vehicle_kit {
class CarController;
class WheelEffects;
}  // namespace vehicle_kit

namespace content {

// What a car did sideways in a race, as a player would see it.
struct CarSlides {
  float slideSeconds = 0.0f;   // a rear wheel sliding past the drift scorer's threshold
  float effectSeconds = 0.0f;  // its tyres smoking (and marking the road)
  std::optional<int> driftPoints;  // banked by a drift scorer; none for a car no scorer watches
};

// Times the slides and tyre effects of the cars it watches, at every physics step: a
// kit car slides when its drift source says so (what the scorer counts), a car of the
// game's own model when a rear wheel's sideways slip passes the same threshold; the
// effects run in a step in which a wheel emitted smoke. Nothing is allocated per step.
class SlideClock : public engine::RuntimeService {
 public:
  // Returns the car's index for Of().
  size_t Watch(engine::SceneObject& car);
  const CarSlides& Of(size_t index) const { return cars_[index].slides; }

  void OnPhysicsStep(float fixedDelta) override;

 private:
  struct Car {
    engine::Handle<vehicle_kit::CarController> kit;
    std::vector<engine::Handle<engine::WheelCollider>> rearWheels;  // of a car without the kit
    std::vector<engine::Handle<vehicle_kit::WheelEffects>> effects;
    long emitted = 0;
    CarSlides slides;
  };
  std::vector<Car> cars_;
};

}  // namespace content
