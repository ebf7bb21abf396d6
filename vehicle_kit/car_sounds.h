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

// The engine note of a kit car. The kit car has no gearbox, so a five-speed one is
// imagined from the driven wheels' rpm: the engine revs through each gear and drops at
// the shift. The note's pitch follows those rpm, its loudness the throttle.
class EngineSound : public engine::Component {
 public:
  engine::Handle<CarController> car;          // this object's when unset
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

  void OnCreate() override;
  void OnFrame() override;

 private:
  float rpm_ = 0.0f;
  int gear_ = 0;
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
