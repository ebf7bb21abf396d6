#pragma once
#include "engine/core/math.h"

namespace engine {
class SceneObject;
class Rigidbody;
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

// A car set-up's chassis fields, whichever kind of car it describes.
template <class Setup>
CarChassis ChassisOf(const Setup& s) {
  return {s.mass, s.chassisCentreHeight, s.chassisSize, s.cabinSize, s.cabinOffsetZ};
}

}  // namespace content
