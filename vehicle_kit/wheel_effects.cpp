#include "vehicle_kit/wheel_effects.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"

namespace vehicle_kit {

using engine::Vec3;

void WheelEffects::OnCreate() {
  if (!wheel) wheel = GetGameObject().GetComponent<engine::WheelCollider>();
  if (!skidAudio) skidAudio = GetGameObject().GetComponent<engine::AudioSource>();
  ParticleSystem::OnCreate();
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
  Emit(emitter_, Vec3{0.0f, 0.8f, 0.0f});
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
  trail->FadeOut(trailLifetime);
  GetRuntime().Destroy(obj, trailLifetime);
  trail_.Reset();
}

void WheelEffects::OnDisable() {
  // A disabled wheel falls silent; a running trail stays with it.
  if (skidSoundPlaying_) StopAudio();
  ParticleSystem::OnDisable();
}

}  // namespace vehicle_kit
