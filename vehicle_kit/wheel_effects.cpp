#include "vehicle_kit/wheel_effects.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace vehicle_kit {

using engine::Vec3;

void WheelEffects::OnCreate() {
  if (!wheel) wheel = GetSceneObject().GetComponent<engine::WheelCollider>();
  if (!skidAudio) skidAudio = GetSceneObject().GetComponent<engine::AudioSource>();
  ParticleSystem::OnCreate();
  emitter_ = GetTransform().Position();
  // Idle trails wait on the wheel with no points, so nothing draws them.
  trailPool_.reserve(trailPoolSize);
  for (size_t i = 0; i < trailPoolSize; ++i)
    trailPool_.emplace_back(&GetRuntime().CreateObject("Skid Trail", &GetTransform()).AddComponent<SkidTrail>());
}

SkidTrail* WheelEffects::FreeTrail() const {
  SkidTrail* best = nullptr;
  for (const auto& h : trailPool_) {
    SkidTrail* t = h.Get();
    if (!t || t == trail_.Get()) continue;
    if (!best || t->Opacity() < best->Opacity() || (!t->Fading() && t->Points().empty())) best = t;
    if (!t->Fading() && t->Points().empty()) break;
  }
  return best;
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
    SkidTrail* free = FreeTrail();
    if (!free) return;  // the pool went with its objects (scene teardown)
    // The trail rides on the wheel until it is ended.
    free->Clear();
    free->GetTransform().SetParent(&GetTransform(), true);
    trail_ = free;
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
  engine::SceneObject& obj = trail->GetSceneObject();
  obj.GetTransform().SetParent(nullptr, true);
  trail->FadeOut(trailLifetime);
  trail_.Reset();
}

void WheelEffects::OnDisable() {
  // A disabled wheel falls silent; a running trail stays with it.
  if (skidSoundPlaying_) StopAudio();
  ParticleSystem::OnDisable();
}
}  // namespace vehicle_kit
