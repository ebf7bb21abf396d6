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
  if (particles_.size() < maxParticles && particles_.size() < particles_.capacity()) {
    particles_.push_back(p);
  } else if (!particles_.empty()) {
    particles_[next_] = p;
    next_ = (next_ + 1) % particles_.size();
  }
}

float ParticleSystem::AgeFraction(const Particle& p, float now) const {
  return lifetime > 0.0f ? (now - p.bornAt) / lifetime : 1.0f;
}

int ParticleSystem::LiveParticleCount() const {
  const float now = GetRuntime().GetTime().time;
  int n = 0;
  for (const auto& p : particles_)
    if (now - p.bornAt < lifetime) ++n;
  return n;
}

void ParticleSystem::OnFrame() {
  const float dt = GetRuntime().GetTime().deltaTime;
  for (auto& p : particles_) {
    p.position += p.velocity * dt;
    p.velocity *= 0.98f;
  }
}

}  // namespace engine
