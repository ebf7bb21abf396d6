#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class AudioSource;
class SceneObject;
class WheelCollider;
}  // namespace engine

namespace vehicle_kit {

// A skid mark: the points a sliding wheel left on the road. Runs while it is a
// child of its wheel, then stays where it is, fading, until its wheel reuses it.
class SkidTrail : public engine::TrailRenderer {};

// Tyre smoke, skid sound and skid trail of one wheel. The smoke is this component's
// own particle ring, so the window draws it like any other particle system.
class WheelEffects : public engine::ParticleSystem {
 public:
  using SmokeParticle = engine::Particle;

  engine::Handle<engine::WheelCollider> wheel;       // this object's wheel when unset
  engine::Handle<engine::AudioSource> skidAudio;     // this object's audio source when unset
  float trailLifetime = 8.0f;   // seconds a detached trail stays on the road, fading
  // Trails made once on create and reused, so skidding never allocates. With all of
  // them on the road, a new skid takes up the most faded one early.
  size_t trailPoolSize = 4;

  // Places the emitter at the contact point, emits one particle and starts a trail if none runs.
  void EmitTyreSmoke();
  void PlayAudio();
  void StopAudio();
  bool PlayingAudio() const { return skidSoundPlaying_; }
  // Detaches a running trail so it stays on the road, fading out over trailLifetime.
  void EndSkidTrail();

  // Wheel centre minus the wheel's up direction times its radius.
  engine::Vec3 ContactPoint() const;
  engine::Vec3 EmitterPosition() const { return emitter_; }
  SkidTrail* RunningTrail() const { return trail_.Get(); }
  long EmittedCount() const { return emitted_; }

  void OnCreate() override;
  void OnDisable() override;

 private:
  engine::Vec3 emitter_;
  // A pooled trail that is not running, the most faded first; null if none is left.
  SkidTrail* FreeTrail() const;

  engine::Handle<SkidTrail> trail_;
  std::vector<engine::Handle<SkidTrail>> trailPool_;
  bool skidSoundPlaying_ = false;
  long emitted_ = 0;
};

}  // namespace vehicle_kit
