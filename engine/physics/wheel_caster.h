#pragma once
// Wheel rays of one car at a time: one broadphase query for the region under
// the car, the static triangles there gathered once, then each wheel's ray
// tested against those few triangles (and the few other bodies found) instead
// of a full world ray test per wheel.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>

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

  struct Triangle {
    btVector3 a, e1, e2, normal;
    const btCollisionObject* object;
  };

  // What is static around one car (mesh triangles and other static colliders),
  // gathered for a region somewhat larger than a step needs and kept while the
  // car's wheel box stays inside it and no static collider changed
  // (staticsVersion): a car crosses the same stretch of road for several steps.
  struct KeptStatics {
    static constexpr int kCapacity = 160;
    static constexpr int kObjectCapacity = 48;
    btVector3 regionMin, regionMax;
    uint64_t staticsVersion = 0;
    bool valid = false;
    bool full = false;  // more than fits in the region: gathered per step instead
    bool degenerate = false;  // a triangle too thin to cast against was left out
    int count = 0;
    Triangle triangles[kCapacity];
    btVector3 boxMin[kCapacity], boxMax[kCapacity];
    int objectCount = 0;
    const btCollisionObject* objects[kObjectCapacity];
  };

  // Collects what lies in the box, skipping triggers and the body with `ownSlot`.
  // With `kept`, static colliders come from it (refreshed for a region padded by
  // `keepMargin` and stretched by `lead` when the box leaves it or
  // `staticsVersion` moved on) and only the broadphase's set of moving proxies
  // is searched for bodies.
  // True when the kept statics served (none was gathered from the broadphase's static tree).
  bool Gather(btDbvtBroadphase& broadphase, const btVector3& aabbMin, const btVector3& aabbMax, int ownSlot,
              KeptStatics* kept = nullptr, uint64_t staticsVersion = 0, float keepMargin = 0.0f,
              const btVector3& lead = btVector3(0, 0, 0));
  // Closest hit along from + dir * [0, length]; dir is unit length.
  bool Cast(const btVector3& from, const btVector3& dir, float length, WheelRayHit& hit);

  // Filled by Gather (public for the broadphase and triangle callbacks).
  void AddObject(const btCollisionObject* object);
  // The triangles the rays test: kept ones in place, else those gathered into `triangles`.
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
  bool skipStatics = false;  // static colliders come from kept ones
};

}  // namespace engine
