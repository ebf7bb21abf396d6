/*
 * Turns a car's motion into sound on audio sources. Each frame, one component derives target revs
 * and throttle from the driven wheels or from fed values, glides its stored revs toward that
 * target, then sets pitch and volume. The chosen gear persists between frames, so shifts depend on
 * the previous gear. The other component plays a one-shot on collision, scaled by relative speed.
 */
#include "vehicle_kit/car_sounds.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/car_controller.h"

namespace vehicle_kit {

namespace {
constexpr float kGearRatios[] = {3.3f, 2.1f, 1.5f, 1.15f, 0.92f};
constexpr int kGears = 5;
}  // namespace

void EngineSound::OnCreate() {
  if (!car) car = GetSceneObject().GetComponent<CarController>();
  if (!source) source = GetSceneObject().GetComponent<engine::AudioSource>();
  rpm_ = idleRpm;
}

float EngineSound::PitchAt(float rpm) const {
  return engine::Lerp(minPitch, maxPitch, engine::InverseLerp(idleRpm, maxRpm, rpm));
}

void EngineSound::FromKitCar(const CarController& c, float& target, float& throttle) {
  // All-wheel drive is read from the rear pair, like rear drive.
  engine::WheelCollider* driven[2] = {c.wheelDrive == WheelDrive::Front ? c.frontLeft.Get() : c.rearLeft.Get(),
                                      c.wheelDrive == WheelDrive::Front ? c.frontRight.Get() : c.rearRight.Get()};
  float wheelRpm = 0.0f;
  int n = 0;
  for (engine::WheelCollider* w : driven)
    if (w) {
      wheelRpm += std::fabs(w->Rpm());
      ++n;
    }
  if (n) wheelRpm /= static_cast<float>(n);
  throttle = c.CanDrive() ? std::fabs(c.throttleInput) : 0.0f;
  // Pick the gear the revs call for, then the revs of that gear.
  target = wheelRpm * kGearRatios[gear_] * finalDrive;
  // At most one shift per call. The thresholds lie far enough apart to prevent hunting: 6400 rpm
  // in first becomes about 4073 in second, above the 3000 downshift point.
  if (target > shiftUpRpm && gear_ + 1 < kGears) ++gear_;
  else if (target < shiftDownRpm && gear_ > 0) --gear_;
  // Below 30 wheel rpm the throttle revs the engine by itself: full throttle at standstill gives
  // 900 + 1500 = 2400.
  target = std::max(idleRpm + throttle * 1500.0f * (wheelRpm < 30.0f ? 1.0f : 0.0f), wheelRpm * kGearRatios[gear_] * finalDrive);
}

void EngineSound::OnFrame() {
  engine::AudioSource* s = source.Get();
  if (!s) return;
  CarController* c = car.Get();
  float target = std::max(idleRpm, fedRpm_), throttle = engine::Clamp01(fedThrottle_);
  if (c) FromKitCar(*c, target, throttle);
  target = std::min(target, maxRpm);
  // Revs move quickly but not in one frame: the note glides.
  const float dt = GetRuntime().GetTime().deltaTime;
  // The exponential keeps the glide independent of frame rate; at 60 fps it closes about 18% of
  // the gap per frame.
  rpm_ = engine::Lerp(rpm_, target, 1.0f - std::exp(-12.0f * dt));
  s->pitch = PitchAt(rpm_);
  s->volume = engine::Lerp(idleVolume, 1.0f, throttle);
  if ((!c || c->engineRunning) && !s->IsPlaying()) s->Play();
}

void ImpactSound::OnCreate() {
  if (!source) source = GetSceneObject().GetComponent<engine::AudioSource>();
}

void ImpactSound::OnCollisionEnter(const engine::Collision& collision) {
  engine::AudioSource* s = source.Get();
  if (!s || !clip) return;
  const float now = GetRuntime().GetTime().time;
  if (now - last_ < minInterval) return;
  engine::Vec3 v;
  if (auto* body = GetSceneObject().GetComponent<engine::Rigidbody>()) v = body->Velocity();
  if (collision.rigidbody) v = v - collision.rigidbody->Velocity();
  const float loud = engine::Clamp01(v.Length() / fullVolumeSpeed);
  if (loud < 0.08f) return;  // resting contact, not a hit
  // Stamped only for audible hits, so a soft touch doesn't delay the next thump.
  last_ = now;
  s->PlayOneShot(clip, loud);
}

}  // namespace vehicle_kit
