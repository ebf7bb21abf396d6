#include "vehicle_kit/wheel_effects.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"

namespace vehicle_kit {

using engine::Vec3;

void SkidTrail::OnCreate() { points_.reserve(maxPoints); }

void SkidTrail::AddPoint(Vec3 p) {
  if (points_.size() >= maxPoints) return;
  if (!points_.empty() && engine::Distance(points_.back(), p) < minSpacing) return;
  points_.push_back(p);
}

void WheelEffects::OnCreate() {
  if (!wheel) wheel = GetGameObject().GetComponent<engine::WheelCollider>();
  if (!skidAudio) skidAudio = GetGameObject().GetComponent<engine::AudioSource>();
  // The ring is sized once so emitting never allocates.
  particles_.reserve(maxParticles);
  emitter_ = GetTransform().Position();
}

Vec3 WheelEffects::ContactPoint() const {
  engine::WheelCollider* w = wheel.Get();
  if (!w) return GetTransform().Position();
  Vec3 centre;
  engine::Quat rotation;
  w->GetWorldPose(centre, rotation);
  // The wheel object's up, not the pose's: the pose spins with the tyre.
  return centre - w->GetTransform().Up() * w->radius;
}

void WheelEffects::EmitTyreSmoke() {
  emitter_ = ContactPoint();
  if (maxParticles > 0) {
    float now = GetRuntime().GetTime().time;
    SmokeParticle p{emitter_, Vec3{0.0f, 0.8f, 0.0f}, now};
    if (particles_.size() < maxParticles && particles_.size() < particles_.capacity()) {
      particles_.push_back(p);
    } else if (!particles_.empty()) {
      particles_[next_] = p;
      next_ = (next_ + 1) % particles_.size();
    }
  }
  ++emitted_;
  if (!trail_) {
    // The trail rides on the wheel until it is ended.
    engine::GameObject& obj = GetRuntime().CreateObject("Skid Trail", &GetTransform());
    obj.GetTransform().SetPosition(emitter_);
    trail_ = &obj.AddComponent<SkidTrail>();
  }
  trail_->GetTransform().SetPosition(emitter_);
  trail_->AddPoint(emitter_);
}

void WheelEffects::PlayAudio() {
  if (engine::AudioSource* audio = skidAudio.Get())
    if (!audio->IsPlaying()) audio->Play();
  skidSoundPlaying_ = true;
}

void WheelEffects::StopAudio() {
  if (engine::AudioSource* audio = skidAudio.Get()) audio->Stop();
  skidSoundPlaying_ = false;
}

void WheelEffects::EndSkidTrail() {
  SkidTrail* trail = trail_.Get();
  if (!trail) return;
  engine::GameObject& obj = trail->GetGameObject();
  obj.GetTransform().SetParent(nullptr, true);
  GetRuntime().Destroy(obj, trailLifetime);
  trail_.Reset();
}

int WheelEffects::LiveParticleCount() const {
  float now = GetRuntime().GetTime().time;
  int n = 0;
  for (const auto& p : particles_)
    if (now - p.bornAt < smokeLifetime) ++n;
  return n;
}

void WheelEffects::OnFrame() {
  float dt = GetRuntime().GetTime().deltaTime;
  for (auto& p : particles_) {
    p.position += p.velocity * dt;
    p.velocity *= 0.98f;
  }
}

void WheelEffects::OnDisable() {
  // A disabled wheel falls silent; a running trail stays with it.
  if (skidSoundPlaying_) StopAudio();
}

}  // namespace vehicle_kit
