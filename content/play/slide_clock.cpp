/*
 * Keeps running totals of how long each watched car slides and how long its tyres smoke. Watch
 * gathers a car's parts once; OnPhysicsStep then walks those lists and adds the step's length to
 * the totals that Of returns. An index from Watch keeps its meaning because cars are appended and
 * not removed.
 */
#include "content/play/slide_clock.h"

#include <cmath>

#include "engine/physics/wheel_collider.h"
#include "engine/scene/scene_object.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/drift_source.h"
#include "vehicle_kit/wheel_effects.h"

namespace content {

size_t SlideClock::Watch(engine::SceneObject& object) {
  Car car;
  car.kit = object.GetComponent<vehicle_kit::CarController>();
  if (!car.kit) {
    // The rear wheels are those behind the car's origin.
    for (engine::WheelCollider* wheel : object.GetComponentsInChildren<engine::WheelCollider>(true)) {
      const engine::Vec3 at = object.GetTransform().InverseTransformPoint(wheel->GetTransform().TransformPoint(wheel->center));
      if (at.z < 0.0f) car.rearWheels.emplace_back(wheel);
    }
  }
  for (vehicle_kit::WheelEffects* fx : object.GetComponentsInChildren<vehicle_kit::WheelEffects>(true)) {
    car.effects.emplace_back(fx);
    // Starting from the present count keeps smoke emitted before the watch began out of the first
    // step's effect time.
    car.emitted += fx->EmittedCount();
  }
  cars_.push_back(std::move(car));
  return cars_.size() - 1;
}

void SlideClock::OnPhysicsStep(float fixedDelta) {
  engine::WheelHit hit;
  for (Car& car : cars_) {
    bool sliding = false;
    if (const vehicle_kit::CarController* kit = car.kit.Get()) {
      sliding = kit->driftingNow;
    } else {
      for (const auto& wheel : car.rearWheels)
        if (wheel && wheel->GetGroundHit(hit) && std::fabs(hit.SlipAngle()) > vehicle_kit::kDriftSlip) sliding = true;
    }
    long emitted = 0;
    for (const auto& fx : car.effects)
      if (fx) emitted += fx->EmittedCount();
    if (sliding) car.slides.slideSeconds += fixedDelta;
    // The counts are running totals, so a rise from 40 to 43 adds one step's time, as would a rise
    // to 41.
    if (emitted > car.emitted) car.slides.effectSeconds += fixedDelta;
    car.emitted = emitted;
  }
}

}  // namespace content
