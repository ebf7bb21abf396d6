#pragma once
#include <cstddef>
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

// A skid mark: the points a sliding wheel left on the road. Runs while it is a
// child of its wheel, then stays where it is until it is removed.
class SkidTrail : public engine::Component {
 public:
  size_t maxPoints = 256;
  float minSpacing = 0.3f;  // metres between recorded points

  // Records the point if it is far enough from the last one; full trails keep their points.
  void AddPoint(engine::Vec3 p);
  const std::vector<engine::Vec3>& Points() const { return points_; }

  void OnCreate() override;

 private:
  std::vector<engine::Vec3> points_;
};

// Tyre smoke, skid sound and skid trail of one wheel.
class WheelEffects : public engine::Component {
 public:
  struct SmokeParticle {
    engine::Vec3 position;
    engine::Vec3 velocity;
    float bornAt = 0.0f;
  };

  engine::Handle<engine::WheelCollider> wheel;       // this object's wheel when unset
  engine::Handle<engine::AudioSource> skidAudio;     // this object's audio source when unset
  float trailLifetime = 8.0f;   // seconds a detached trail stays on the road
  float smokeLifetime = 1.5f;   // seconds a smoke particle lives
  size_t maxParticles = 64;     // ring buffer size, fixed on create

  // Places the emitter at the contact point, emits one particle and starts a trail if none runs.
  void EmitTyreSmoke();
  void PlayAudio();
  void StopAudio();
  bool PlayingAudio() const { return skidSoundPlaying_; }
  // Detaches a running trail so it stays on the road; it is removed after trailLifetime.
  void EndSkidTrail();

  // Wheel centre minus the wheel's up direction times its radius.
  engine::Vec3 ContactPoint() const;
  engine::Vec3 EmitterPosition() const { return emitter_; }
  // The ring of particles (at most maxParticles; the oldest is overwritten).
  const std::vector<SmokeParticle>& Particles() const { return particles_; }
  int LiveParticleCount() const;
  SkidTrail* RunningTrail() const { return trail_.Get(); }
  long EmittedCount() const { return emitted_; }

  void OnCreate() override;
  void OnFrame() override;
  void OnDisable() override;

 private:
  std::vector<SmokeParticle> particles_;
  size_t next_ = 0;
  engine::Vec3 emitter_;
  engine::Handle<SkidTrail> trail_;
  bool skidSoundPlaying_ = false;
  long emitted_ = 0;
};

}  // namespace vehicle_kit
