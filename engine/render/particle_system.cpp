/*
 * Keeps particles in a ring of bounded size and moves the live ones each frame. Emit stamps each
 * particle with the game time, and its age is worked out from that stamp whenever it is needed.
 * While enabled, the system stays registered in the runtime's RenderLists.
 */
#include "engine/render/particle_system.h"

#include "engine/render/render_lists.h"
#include "engine/scene/runtime.h"

namespace engine {

void ParticleSystem::OnCreate() { particles_.reserve(maxParticles); }
void ParticleSystem::OnEnable() { RenderLists::Add(GetRuntime().Service<RenderLists>().particleSystems, this); }
void ParticleSystem::OnDisable() { RenderLists::Remove(GetRuntime().Service<RenderLists>().particleSystems, this); }

void ParticleSystem::Emit(Vec3 position, Vec3 velocity) {
  if (maxParticles == 0) return;
  Particle p{position, velocity, GetRuntime().GetTime().time};
  newestBornAt_ = p.bornAt;
  // The capacity test keeps push_back from reallocating if maxParticles is raised after OnCreate.
  // Once 64 of 64 slots are filled, the 65th particle overwrites slot 0 and next_ becomes 1.
  if (particles_.size() < maxParticles && particles_.size() < particles_.capacity()) {
    particles_.push_back(p);
  } else if (!particles_.empty()) {
    particles_[next_] = p;
    next_ = (next_ + 1) % particles_.size();
  }
}

float ParticleSystem::AgeFraction(const Particle& p, float now) const { return AgeOf(p.bornAt, now); }

float ParticleSystem::AgeOf(float bornAt, float now) const {
  // With a lifetime of 1.5, an age of 0.75 gives 0.5; a zero or negative lifetime counts as dead
  // and avoids the division.
  return lifetime > 0.0f ? (now - bornAt) / lifetime : 1.0f;
}

int ParticleSystem::LiveParticleCount() const {
  const float now = GetRuntime().GetTime().time;
  int n = 0;
  for (const auto& p : particles_)
    if (now - p.bornAt < lifetime) ++n;
  return n;
}

void ParticleSystem::OnFrame() {
  const Time& time = GetRuntime().GetTime();
  // Dead particles are drawn no more and never come back (game time only grows):
  // they stay where they died, and a ring with none alive costs nothing.
  if (particles_.empty() || AgeOf(newestBornAt_, time.time) >= 1.0f) return;
  const float dt = time.deltaTime;
  for (auto& p : particles_) {
    if (AgeOf(p.bornAt, time.time) >= 1.0f) continue;
    p.position += p.velocity * dt;
    p.velocity *= 0.98f;
  }
}

}  // namespace engine
