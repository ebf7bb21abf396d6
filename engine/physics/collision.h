#pragma once
#include <span>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

// One point of a touching pair, seen from the object receiving the event.
struct ContactPoint {
  Vec3 point;                      // world, midway between the two surfaces
  Vec3 normal;                     // world, from the other collider toward this one
  float separation = 0.0f;         // <= 0 while touching (penetration depth, negative)
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter / OnCollisionStay receive. Valid only during the call.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, or null when static
  SceneObject* sceneObject = nullptr;  // the other collider's object
  std::span<const ContactPoint> contacts;

  int ContactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

}  // namespace engine
