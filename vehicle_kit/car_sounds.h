#pragma once
#include <memory>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace vehicle_kit {

class CarController;

// The engine note of a car. The kit car has no gearbox, so a five-speed one is
// imagined from the driven wheels' rpm: the engine revs through each gear and drops at
// the shift. A car with an engine of its own (no kit controller) tells the note its
// rpm and throttle every frame through Feed. The note's pitch follows those rpm, its
// loudness the throttle.
class EngineSound : public engine::Component {
 public:
  engine::Handle<CarController> car;          // this object's when unset; none: Feed drives the note
  engine::Handle<engine::AudioSource> source; // this object's when unset
  float idleRpm = 900.0f;
  float maxRpm = 7200.0f;
  float shiftUpRpm = 6400.0f;
  float shiftDownRpm = 3000.0f;
  float finalDrive = 3.6f;
  float minPitch = 0.7f;   // at idle
  float maxPitch = 2.6f;   // at maxRpm
  float idleVolume = 0.35f;

  float Rpm() const { return rpm_; }
  int Gear() const { return gear_; }
  // Pitch for an engine speed.
  float PitchAt(float rpm) const;
  // The engine's own readings, for a car without a kit controller: rpm, throttle 0..1.
  void Feed(float rpm, float throttle) {
    fedRpm_ = rpm;
    fedThrottle_ = throttle;
  }

  void OnCreate() override;
  void OnFrame() override;

 private:
  // Target revs and throttle of the kit car's imagined gearbox.
  void FromKitCar(const CarController& c, float& target, float& throttle);
  float rpm_ = 0.0f;
  int gear_ = 0;
  float fedRpm_ = 0.0f, fedThrottle_ = 0.0f;
};

// A thump when the car hits something, louder the faster it went.
class ImpactSound : public engine::Component {
 public:
  std::shared_ptr<engine::AudioClip> clip;
  engine::Handle<engine::AudioSource> source;  // this object's when unset
  float fullVolumeSpeed = 20.0f;  // m/s
  float minInterval = 0.25f;      // seconds between two thumps

  void OnCreate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  float last_ = -1e9f;
};

}  // namespace vehicle_kit
