#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float bornAt = 0.0f;  // game time
};

// A ring of particles that rise, slow down, grow and fade over their lifetime.
// The ring is sized once on create, so emitting never allocates.
class ParticleSystem : public Component {
 public:
  size_t maxParticles = 64;
  float lifetime = 1.5f;        // seconds a particle lives
  float startSize = 0.5f;       // metres across when born
  float endSize = 2.4f;         // ... and when it dies
  Color startColor{0.86f, 0.86f, 0.88f, 0.55f};
  Color endColor{0.78f, 0.78f, 0.8f, 0.0f};

  void Emit(Vec3 position, Vec3 velocity);
  // The ring (at most maxParticles; the oldest is overwritten).
  const std::vector<Particle>& Particles() const { return particles_; }
  int LiveParticleCount() const;
  // 0 when born, 1 (or more) when dead.
  float AgeFraction(const Particle& p, float now) const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  float AgeOf(float bornAt, float now) const;

  std::vector<Particle> particles_;
  size_t next_ = 0;
  float newestBornAt_ = 0.0f;
};

}  // namespace engine
