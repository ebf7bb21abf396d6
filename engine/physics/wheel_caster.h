#pragma once
// Wheel rays of one car at a time: one broadphase query for the region under
// the car, the static triangles there gathered once, then each wheel's ray
// tested against those few triangles (and the few other bodies found) instead
// of a full world ray test per wheel.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/physics/static_neighbourhood.h"

namespace engine {

struct WheelRayHit {
  bool hit = false;
  float distance = 0.0f;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};  // faces the ray origin
  const btCollisionObject* object = nullptr;
  int childIndex = -1;  // compound child of a body hit, else -1
};

// False when the segment from `from` to `to` surely misses the shape at pose `xf`
// (a box or a compound of boxes); any other shape may be hit.
bool MayHit(const btCollisionShape& shape, const btTransform& xf, const btVector3& from, const btVector3& to);

class WheelCaster {
 public:
  static constexpr int kMaxTriangles = 96;
  static constexpr int kMaxObjects = 24;
  static constexpr int kMaxMeshes = 8;

  using Triangle = StaticTriangle;

  // Collects what lies in the box, skipping triggers and the body with `ownSlot`.
  // With `nearby`, static colliders come from it (gathered again for a region padded
  // by `keepMargin` and stretched by `lead` when it no longer answers the box at
  // `stamp`) and only the broadphase's set of moving proxies is searched for bodies.
  // True when `nearby` served (nothing was gathered from the broadphase's static tree).
  bool Gather(btDbvtBroadphase& broadphase, const btVector3& aabbMin, const btVector3& aabbMax, int ownSlot,
              NearbyStatics* nearby = nullptr, const StaticsStamp& stamp = {}, float keepMargin = 0.0f,
              const btVector3& lead = btVector3(0, 0, 0));
  // Closest hit along from + dir * [0, length]; dir is unit length.
  bool Cast(const btVector3& from, const btVector3& dir, float length, WheelRayHit& hit);

  // Filled by Gather (public for the broadphase and triangle callbacks).
  void AddObject(const btCollisionObject* object);
  // The triangles the rays test: nearby ones in place, else those gathered into `triangles`.
  const Triangle* gathered[kMaxTriangles];
  Triangle triangles[kMaxTriangles];
  int triangleCount = 0;
  // The ray test's terms that depend on the direction only (dir x e2 and
  // 1 / det per triangle), kept for the next ray of the same direction: a
  // car's wheels usually cast parallel rays.
  struct DirectionTerms {
    btVector3 p;
    btScalar inv;
    bool parallel;  // the ray runs along the triangle's plane
  };
  DirectionTerms directionTerms[kMaxTriangles];
  btVector3 termsDirection;
  bool termsValid = false;
  // Meshes whose triangles did not fit: ray-cast through their BVH per wheel.
  const btCollisionObject* overflowMeshes[kMaxMeshes];
  int overflowMeshCount = 0;
  // Anything that is not a static triangle mesh.
  const btCollisionObject* objects[kMaxObjects];
  int objectCount = 0;
  // Too much in the region: fall back to a world ray test.
  bool overflow = false;
  btCollisionWorld* world = nullptr;
  int ownSlot = -1;
  btVector3 queryMin, queryMax;
  bool skipStatics = false;  // static colliders come from the nearby ones
};

}  // namespace engine
