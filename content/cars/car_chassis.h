#pragma once
#include <memory>

#include "engine/core/math.h"

namespace engine {
class AudioClip;
class AudioSource;
class SceneObject;
class Rigidbody;
class Transform;
class WheelCollider;
}  // namespace engine

namespace content {

// The rigid body both kinds of car stand on: its mass, a chassis box and, when the
// cabin has a height, a cabin box on top of it.
struct CarChassis {
  float mass = 1000.0f;
  float chassisCentreHeight = 0.5f;
  engine::Vec3 chassisSize{1.8f, 0.5f, 4.2f};
  engine::Vec3 cabinSize{0.0f, 0.0f, 0.0f};
  float cabinOffsetZ = 0.0f;
};

engine::Rigidbody& AddCarChassis(engine::SceneObject& root, const CarChassis& chassis);

// A wheel of either kind of car: an object at its hard point with the wheel collider
// (the radius given, centred; the caller sets the rest), a looping skid sound in the world
// and the wheel effects that play it.
engine::WheelCollider& AddCarWheel(engine::Transform& car, const char* name, engine::Vec3 hardPoint, float radius,
                                   const std::shared_ptr<engine::AudioClip>& skid);
// The car's engine note source (looping, in the world) and its hits, which get a source
// of their own so that the engine's pitch does not bend them. The caller adds what drives the note.
engine::AudioSource& AddCarSounds(engine::SceneObject& root, const std::shared_ptr<engine::AudioClip>& engineNote,
                                  const std::shared_ptr<engine::AudioClip>& impact);

// A car set-up's chassis fields, whichever kind of car it describes.
template <class Setup>
CarChassis ChassisOf(const Setup& s) {
  return {s.mass, s.chassisCentreHeight, s.chassisSize, s.cabinSize, s.cabinOffsetZ};
}

}  // namespace content
