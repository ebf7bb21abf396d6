#pragma once
// The physics world's inside, shared by its sources (one per idea):
//   physics_world.cpp      the world's own calls: registration, the step
//   physics_rays.cpp       ray casts: through the broadphase, or through a region's kept statics
//   physics_shapes.cpp     collider shapes, compound bodies, mass and gravity
//   physics_structure.cpp  which collider and wheel belongs to which body
//   physics_sync.cpp       transforms in before a step, forces, poses out after it
//   physics_statics.cpp    colliders without a body: the list and following their transforms
//   physics_events.cpp     contact and trigger pairs compared step to step, and their delivery
//   physics_wheels.cpp     the wheels of one body through the wheel solver
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/near_leaves_broadphase.h"
#include "engine/physics/one_island_world.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/slot_pool.h"
#include "engine/physics/wheel_caster.h"
#include "engine/physics/wheel_solver.h"

namespace engine {

// What each kind of collision object pairs with.
constexpr int kStaticMask = kGroupDynamic;
constexpr int kStaticTriggerMask = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
constexpr int kBodyTriggerMask = kGroupDynamic | kGroupKinematic | kGroupStaticTrigger | kGroupBodyTrigger;
constexpr int kDynamicMask = btBroadphaseProxy::AllFilter;
constexpr int kKinematicMask = btBroadphaseProxy::AllFilter & ~(kGroupStatic | kGroupKinematic);

// Broadphase pairs: groups and masks, and never two parts of one body.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return !(o0->getUserIndex2() >= 0 && o0->getUserIndex2() == o1->getUserIndex2());
  }
};

// The dispatcher, knowing its world: trigger boxes against bodies of boxes are
// answered by an overlap test instead of Bullet's contact manifolds (see NearPair).
struct WorldDispatcher : btCollisionDispatcher {
  PhysicsWorld::Impl* impl;
  WorldDispatcher(btCollisionConfiguration* config, PhysicsWorld::Impl* owner)
      : btCollisionDispatcher(config), impl(owner) {}
};

struct PhysicsWorld::Impl {
  PairFilter filter;  // outlives the world that points at it
  btDefaultCollisionConfiguration config;
  WorldDispatcher dispatcher{&config, this};
  NearLeavesBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  OneIslandWorld world{&dispatcher, &broadphase, &solver, &config};
  btVector3 gravity{0.0f, -9.81f, 0.0f};
  float dt = 0.02f;

  // Bullet objects name their body or collider by slot (user indices).
  SlotPool<Rigidbody> bodies;
  SlotPool<Collider> colliders;
  // Colliders without a body, in slot order, for the per-step look at whether
  // they moved (the three pointers at hand, so the loads need not wait on each other).
  // The transform version and the shape fields as they were at the last full look
  // sit in the entry, so a collider that stayed as it was costs a few compares.
  struct StaticEntry {
    Collider* collider = nullptr;
    ColliderState* state = nullptr;
    const Transform* transform = nullptr;
    uint64_t version = UINT64_MAX;  // no full look yet
    Vec3 center, size;              // a box's fields, compared bit for bit
    int meshVersion = -1;
    bool trigger = false;
    bool box = false;
  };
  std::vector<StaticEntry> statics;
  // The entries need a look only once a shape field was set (or the list made anew)
  // or a watched transform moved since the last look.
  bool staticsTouched = true;
  uint64_t staticsMovesSeen = 0;
  std::vector<WheelCollider*> wheels;
  // Bodies parents first, so a body on a moving body's child is written after its parent.
  std::vector<Rigidbody*> writeOrder;
  bool dirty = true;
  bool shortcuts = true;  // the reference switch (PhysicsWorld::SetShortcuts)
  PhysicsWorld::ShortcutUses uses;

  WheelCaster caster;
  // Scratch of one body's wheel step, made once.
  WheelFrame wheelFrames[BodyState::SprungSplit::kMax];
  WheelContact wheelContacts[BodyState::SprungSplit::kMax];
  // Grows whenever a collider's own Bullet object is made or removed, or a static one moves:
  // what the wheels' kept triangles are checked against.
  uint64_t staticsVersion = 0;
  // Tells one world from another, for what callers keep between casts (RayRegion).
  const uint64_t serial = NewSerial();
  StaticsStamp Stamp() const { return {serial, staticsVersion}; }
  static uint64_t NewSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
  }

  // Events.
  struct Touch {
    uint64_t key;
    int slotA, slotB;  // A has the lower serial
    ContactPoint point;  // seen from A
  };
  struct Event {
    int slotA, slotB;
    uint32_t serialA, serialB;
    bool trigger, enter;
    int first, count;  // into contactPool: A's view at first, B's at first + count
  };
  std::vector<Touch> touches;
  // Static trigger boxes overlapping a body's box this step: (trigger, body child).
  struct TriggerOverlap {
    const btCollisionObject* trigger;
    const btCollisionObject* body;
    int child;
  };
  std::vector<TriggerOverlap> triggerOverlaps;
  btManifoldArray manifoldScratch;  // a pair's manifolds, looked at in NearPair
  std::vector<uint64_t> prevContacts, curContacts, prevTriggers, curTriggers;
  std::vector<Event> events;
  std::vector<ContactPoint> contactPool;
  bool delivering = false;

  Impl();

  // Look-ups (physics_world.cpp).
  Collider* ColliderOf(const btCollisionObject* object, int index) const;
  Collider* LiveCollider(int slot, uint32_t serial) const { return colliders.Live(slot, serial); }
  void Step(float step);

  // Ray casts (physics_rays.cpp); with `nearby`, static colliders come from it.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, RayRegion::Nearby* nearby);

  // Shapes and bodies (physics_shapes.cpp).
  static bool BuildShape(Collider& c, Vec3 scale);
  static bool ShapeFieldsChanged(const Collider& c, Vec3 scale);
  static Vec3 CenterOf(const Collider& c);
  static btTransform ShapePose(const Collider& c, Vec3 pos, Quat rot, Vec3 scale);
  void RemoveOwnObject(ColliderState& st);
  void BuildOwnObject(Collider& c, int bodySlot);
  static void CaptureRelative(Collider& c, const Rigidbody& body);
  void RemoveBody(BodyState& st);
  void AddBody(Rigidbody& b);
  void ApplyMass(Rigidbody& b);
  void ApplyGravity(Rigidbody& b);
  void RebuildBody(Rigidbody& b);

  // Structure (physics_structure.cpp).
  void Flush();

  // Colliders without a body (physics_statics.cpp).
  void ListStatics();
  static void Watch(ColliderState& st, Transform* transform);
  void SyncStatics();
  void SyncStatic(const StaticEntry& e);

  // Step stages (physics_sync.cpp).
  void SyncBodies();
  static void PreTick(btDynamicsWorld* w, btScalar timeStep);
  void BeforeInternalStep(float step);
  void PosesOut();

  // Wheels (physics_wheels.cpp).
  void StepWheels(Rigidbody& b, float step);

  // Events (physics_events.cpp).
  bool BodyClearOfMesh(const btCollisionObject& body, const btCollisionObject& mesh, btBroadphasePair& pair);
  bool PartsClearOfBox(const btCollisionObject& body, const btCollisionObject& other, btBroadphasePair& pair);
  static void NearPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  void AddTouch(Collider* c0, Collider* c1, const ContactPoint& point);
  void CollectEvents();
  template <class Fn>
  static void Deliver(Collider& to, Fn&& fn);
  void DeliverEvents();
};

// Asked per collider every step: inline, so the step loops keep them in hand.
inline bool PhysicsWorld::Impl::ShapeFieldsChanged(const Collider& c, Vec3 scale) {
  const ColliderState& st = *c.state_;
  if (!(st.builtScale == scale)) return true;
  if (st.kind == ColliderKind::Box) {
    const auto& box = static_cast<const BoxCollider&>(c);
    return !(box.Size() == st.builtSize) || !(box.Center() == st.builtCenter);
  }
  return static_cast<const MeshCollider&>(c).meshVersion_ != st.builtMeshVersion;
}

inline Vec3 PhysicsWorld::Impl::CenterOf(const Collider& c) {
  return c.state_->kind == ColliderKind::Box ? static_cast<const BoxCollider&>(c).Center() : Vec3::Zero();
}

// World pose of a collider's shape (centre included) from its transform.
inline btTransform PhysicsWorld::Impl::ShapePose(const Collider& c, Vec3 pos, Quat rot, Vec3 scale) {
  return ToBt(pos + rot * Scale(scale, CenterOf(c)), rot);
}

}  // namespace engine
