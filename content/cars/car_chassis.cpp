/*
 * Adds the parts that both kinds of car have in common to a car object: the rigid body with its
 * collider boxes, a wheel object, and the sound sources. Each function returns the one component
 * its caller still has to set up or connect. Wheels are children of the car, while the body, boxes
 * and sounds sit on the root itself.
 */
#include "content/cars/car_chassis.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "vehicle_kit/car_sounds.h"
#include "vehicle_kit/wheel_effects.h"

namespace content {

engine::Rigidbody& AddCarChassis(engine::SceneObject& root, const CarChassis& c) {
  auto& body = root.AddComponent<engine::Rigidbody>();
  body.mass = c.mass;
  body.drag = 0.0f;
  body.angularDrag = 0.05f;
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.SetCenter({0.0f, c.chassisCentreHeight, 0.0f});
  box.SetSize(c.chassisSize);
  if (c.cabinSize.y > 0.0f) {
    auto& cabin = root.AddComponent<engine::BoxCollider>();
    // Half of each height puts the cabin's underside on the chassis top: centre 0.75 with heights
    // 0.5 and 0.45 gives 1.225, and 1.225 - 0.225 = 1.0 = 0.75 + 0.25.
    cabin.SetCenter({0.0f, c.chassisCentreHeight + 0.5f * (c.chassisSize.y + c.cabinSize.y), c.cabinOffsetZ});
    cabin.SetSize(c.cabinSize);
  }
  return body;
}

engine::WheelCollider& AddCarWheel(engine::Transform& car, const char* name, engine::Vec3 hardPoint, float radius,
                                   const std::shared_ptr<engine::AudioClip>& skid) {
  engine::SceneObject& obj = car.GetSceneObject().GetScene().GetRuntime().CreateObject(name, &car);
  obj.GetTransform().SetLocalPosition(hardPoint);
  auto& wheel = obj.AddComponent<engine::WheelCollider>();
  wheel.radius = radius;
  wheel.center = engine::Vec3::Zero();

  auto& audio = obj.AddComponent<engine::AudioSource>();
  audio.clip = skid;
  audio.loop = true;
  // The skid must not sound from the start; the wheel effects below get this source to play.
  audio.playWhenEnabled = false;
  audio.spatialBlend = 1.0f;
  auto& effects = obj.AddComponent<vehicle_kit::WheelEffects>();
  effects.wheel = &wheel;
  effects.skidAudio = &audio;
  return wheel;
}

engine::AudioSource& AddCarSounds(engine::SceneObject& root, const std::shared_ptr<engine::AudioClip>& engineNote,
                                  const std::shared_ptr<engine::AudioClip>& impact) {
  auto& engineAudio = root.AddComponent<engine::AudioSource>();
  engineAudio.clip = engineNote;
  engineAudio.loop = true;
  engineAudio.spatialBlend = 1.0f;
  // This source has no clip of its own: the clip goes to ImpactSound together with the source.
  auto& hitAudio = root.AddComponent<engine::AudioSource>();
  hitAudio.playWhenEnabled = false;
  hitAudio.spatialBlend = 1.0f;
  auto& hits = root.AddComponent<vehicle_kit::ImpactSound>();
  hits.clip = impact;
  hits.source = &hitAudio;
  return engineAudio;
}

}  // namespace content
