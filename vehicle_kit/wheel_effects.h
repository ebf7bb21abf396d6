#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class AudioSource;
class GameObject;
class WheelCollider;
}  // namespace engine

namespace vehicle_kit {

// Tyre smoke, skid sound and skid trail of one wheel.
class WheelEffects : public engine::Component {
 public:
  struct SmokeParticle {
    engine::Vec3 position;
    float bornAt;
  };

  engine::Handle<engine::WheelCollider> wheel;
  engine::Handle<engine::AudioSource> skidAudio;
  float trailLifetime = 8.0f;  // seconds a detached trail stays on the road
  size_t maxParticles = 64;

  // Places the emitter at the contact point, emits one particle and starts a trail if none runs.
  void EmitTyreSmoke();
  void PlayAudio();
  void StopAudio();
  bool PlayingAudio() const { return skidSoundPlaying_; }
  // Detaches a running trail so it stays on the road; it is removed after trailLifetime.
  void EndSkidTrail();

  const std::vector<SmokeParticle>& Particles() const { return particles_; }
  engine::GameObject* RunningTrail() const { return trail_.Get(); }
  long EmittedCount() const { return emitted_; }

  void OnCreate() override;
  void OnFrame() override;

 private:
  std::vector<SmokeParticle> particles_;
  engine::Handle<engine::GameObject> trail_;
  bool skidSoundPlaying_ = false;
  long emitted_ = 0;
};

}  // namespace vehicle_kit
