#pragma once
#include <limits>
#include <memory>

#include "engine/core/math.h"
#include "engine/scene/runtime.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;
class SceneObject;

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0.0f;
  Rigidbody* rigidbody = nullptr;  // the hit collider's rigid body, or null when static

  SceneObject* GetSceneObject() const;
};

// The static colliders around the spot one caller's rays keep crossing (a chase
// camera behind its car), kept between casts: a cast with it tests those and the
// bodies instead of searching the whole world, with the same hits. Gathered again
// when a ray leaves the kept region or a static collider was made, removed or moved.
class RayRegion {
 public:
  RayRegion();
  ~RayRegion();
  RayRegion(const RayRegion&) = delete;
  RayRegion& operator=(const RayRegion&) = delete;

  struct Nearby;  // the statics near the rays, filled by the world

 private:
  friend class PhysicsWorld;
  std::unique_ptr<Nearby> nearby_;
};

// The physics scene of a runtime: get it with runtime.Service<PhysicsWorld>().
// Bullet does bodies, contacts and ray casts; one step of fixedDelta per call of
// OnPhysicsStep: transforms in, wheels (per internal step), step, poses out,
// then trigger-enter, collision-enter and collision-stay events.
class PhysicsWorld : public RuntimeService {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void OnPhysicsStep(float fixedDelta) override;

  // Closest non-trigger hit along a ray. The direction need not be unit length;
  // an infinite distance is capped at kMaxRayDistance.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity());
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = std::numeric_limits<float>::infinity());
  // The same cast through `region`'s kept static colliders (for rays cast again and again near one spot).
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, RayRegion& region);
  static constexpr float kMaxRayDistance = 100000.0f;

  Vec3 Gravity() const;
  void SetGravity(Vec3 gravity);

  // The physics reference switch. Each speed shortcut below claims Bullet's own
  // results bit for bit; with shortcuts off the world takes the plain path, so a
  // test races both ways and compares. Set it before the first step or at any
  // step: what the shortcuts kept is dropped. What each one relies on:
  //   kept broadphase leaves  the static tree changes only by leaves in or out and
  //                           its incremental re-sort (optimize() is never called)
  //   pair shortcuts          a car over a road mesh or beside a static box: meshes
  //                           at identity, at most four parts, no tree of parts
  //                           (else Bullet's way); the wheels' kept triangles current
  //   kept statics (wheels)   statics change only through the world (its statics
  //                           version, see StaticNeighbourhood)
  //   ray regions             the same
  //   statics watch           a static collider changes only through its transform
  //                           (watched) or a field setter (ColliderFieldSet)
  //   transform versions      a transform's values change only through its setters,
  //                           which bump its versions (a body's pose, the chains of
  //                           transforms from its colliders and wheels up to it)
  //   dynamics world passes   bodies never sleep (a body that may is refused when it
  //                           joins), no joints and no damping (else Bullet's way)
  // Not under the switch, since they are the game's own answers rather than Bullet's
  // (each changes the order of the contacts the solver sees): one solve for all
  // bodies instead of islands, and trigger boxes against bodies of boxes answered by
  // an overlap test instead of contact manifolds.
  void SetShortcuts(bool on);
  bool Shortcuts() const;
  // How often each shortcut answered since the world was made: a test that races
  // both ways checks that its race reaches every one.
  struct ShortcutUses {
    long keptLeaves = 0;    // a moving proxy's static pairs found from its kept leaves
    long pairsClear = 0;    // a body and a static found clear without Bullet's test
    long keptStatics = 0;   // a car's wheel rays served from its kept statics
    long regionCasts = 0;   // a ray cast through a region's kept statics
    long staticsAsleep = 0; // a step that found no static collider to look at
    long posesKept = 0;     // a body's pose taken as read back, its transform unmoved
  };
  ShortcutUses Uses() const;

  // Counts for tests and tools.
  int BodyCount() const;
  int StaticColliderCount() const;
  int WheelCount() const;

  // The Bullet world, for tools and benchmarks.
  btDiscreteDynamicsWorld& BulletWorld();

  struct Impl;

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class MeshCollider;
  friend class WheelCollider;
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(WheelCollider& wheel);
  void Unregister(WheelCollider& wheel);
  void MarkDirty();
  void ColliderFieldSet();

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
