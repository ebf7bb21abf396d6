#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class MeshRenderer;
class WheelCollider;
}  // namespace engine

namespace vehicle_kit {

class CarController;

// Puts its object at a wheel collider's visual pose after every drawn frame, so the
// tyre mesh spins with the wheel's rpm and turns with its steer angle.
class WheelVisual : public engine::Component {
 public:
  engine::Handle<engine::WheelCollider> wheel;
  void OnAfterFrame() override;
};

// Brake and reverse lamps: glow while braking or reversing. Follows `car` when set,
// else whatever an owner writes into `braking` and `reversing`.
class CarLights : public engine::Component {
 public:
  engine::Handle<CarController> car;
  engine::Handle<engine::MeshRenderer> brakeLights, reverseLights;
  bool braking = false;
  bool reversing = false;
  engine::Color brakeGlow{1.6f, 0.08f, 0.05f, 1.0f};
  engine::Color reverseGlow{1.3f, 1.3f, 1.2f, 1.0f};

  bool BrakeLit() const { return brakeLit_; }
  bool ReverseLit() const { return reverseLit_; }

  void OnFrame() override;

 private:
  bool brakeLit_ = false, reverseLit_ = false, applied_ = false;
};

}  // namespace vehicle_kit
