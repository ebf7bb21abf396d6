#pragma once
// Every Bullet body's pose and motion in a physics world, hashed to the bit: two runs
// that agree here moved every body alike.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/physics/physics_world.h"

namespace testing_support {

inline uint64_t Fnv(uint64_t h, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}
constexpr uint64_t kFnvStart = 0xcbf29ce484222325ull;

inline uint64_t BodyBits(engine::PhysicsWorld& world, uint64_t h = kFnvStart) {
  const auto& objects = world.BulletWorld().getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btRigidBody* body = btRigidBody::upcast(objects[i]);
    if (!body) continue;
    const btTransform& pose = body->getWorldTransform();
    for (int r = 0; r < 3; ++r) h = Fnv(h, pose.getBasis()[r].m_floats, 3 * sizeof(btScalar));
    for (const btVector3* v : {&pose.getOrigin(), &body->getLinearVelocity(), &body->getAngularVelocity()})
      h = Fnv(h, v->m_floats, 3 * sizeof(btScalar));
  }
  return h;
}

}  // namespace testing_support
