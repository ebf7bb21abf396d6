#pragma once
// The physics world's inside, shared by its sources (one per idea):
//   physics_world.cpp      the world's own calls: registration, the step
//   physics_rays.cpp       ray casts: through the broadphase, or through a region's nearby statics
//   physics_shapes.cpp     collider shapes, compound bodies, mass and gravity
//   physics_structure.cpp  which collider and wheel belongs to which body
//   physics_sync.cpp       transforms in before a step, forces, poses out after it
// and its pieces, each with its own state:
//   physics_statics.cpp    StaticsTracker: colliders without a body, and whether they moved
//   physics_events.cpp     EventCollector: contact and trigger pairs step to step, and their delivery
//   physics_pairs.cpp      PairShortcuts: pairs answered without Bullet's narrow tests
//   physics_wheels.cpp     WheelStepper: the wheels of one body through the wheel solver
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

struct PhysicsWorld::Impl {
  // The reference switch (PhysicsWorld::SetShortcuts), and how often each shortcut answered.
  struct ShortcutSwitch {
    bool on = true;
    PhysicsWorld::ShortcutUses uses;
  };

  // Colliders without a body (physics_statics.cpp). Most never move, so a step looks
  // at them only when a shape field was set (or the list made anew) or a watched
  // transform moved, and then only at those whose transform or fields changed.
  class StaticsTracker {
   public:
    // Grows whenever a collider's own Bullet object is made or removed, or a static
    // one moves: what is kept near bodies and rays is checked against it.
    uint64_t Version() const { return version_; }
    void Changed() { ++version_; }
    void FieldSet() { touched_ = true; }
    void List(const SlotPool<Collider>& colliders);
    static void Watch(ColliderState& st, Transform* transform);
    // Each static collider's Bullet object brought up to its collider.
    void Sync(Impl& impl);

   private:
    // In slot order, the three pointers at hand (so the loads need not wait on each
    // other), with the transform version and the shape fields as they were at the
    // last full look: a collider that stayed as it was costs a few compares.
    struct Entry {
      Collider* collider = nullptr;
      ColliderState* state = nullptr;
      const Transform* transform = nullptr;
      uint64_t version = UINT64_MAX;  // no full look yet
      Vec3 center, size;              // a box's fields, compared bit for bit
      int meshVersion = -1;
      bool trigger = false;
      bool box = false;
    };
    void SyncOne(Impl& impl, const Entry& e);

    std::vector<Entry> entries_;
    bool touched_ = true;
    uint64_t movesSeen_ = 0;
    uint64_t version_ = 0;
  };

  // Contact and trigger pairs, compared with the step before, and delivered to the
  // components (physics_events.cpp).
  class EventCollector {
   public:
    EventCollector();
    // A static trigger box overlapping part `child` of a body this step, found without
    // Bullet's contact points (triggers carry none).
    void AddTriggerOverlap(const btCollisionObject* trigger, const btCollisionObject* body, int child) {
      triggerOverlaps_.push_back({trigger, body, child});
    }
    void Collect(Impl& impl);
    void Deliver(const SlotPool<Collider>& colliders);

   private:
    struct Touch {
      uint64_t key;
      int slotA, slotB;    // A has the lower serial
      ContactPoint point;  // seen from A
    };
    struct Event {
      int slotA, slotB;
      uint32_t serialA, serialB;
      bool trigger, enter;
      int first, count;  // into contactPool_: A's view at first, B's at first + count
    };
    struct TriggerOverlap {
      const btCollisionObject* trigger;
      const btCollisionObject* body;
      int child;
    };
    void AddTouch(Collider* c0, Collider* c1, const ContactPoint& point);
    template <class Fn>
    static void DeliverTo(Collider& to, Fn&& fn);

    std::vector<Touch> touches_;
    std::vector<TriggerOverlap> triggerOverlaps_;
    std::vector<uint64_t> prevContacts_, curContacts_, prevTriggers_, curTriggers_;
    std::vector<Event> events_;
    std::vector<ContactPoint> contactPool_;
  };

  // Pairs answered without Bullet's narrow tests where those would find nothing new
  // (physics_pairs.cpp): a car body over a road mesh or beside a static box, and
  // trigger boxes against bodies of boxes.
  class PairShortcuts {
   public:
    explicit PairShortcuts(Impl& impl) : impl_(impl) { manifolds_.reserve(16); }
    // The dispatcher's near callback.
    static void NearPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

   private:
    bool BodyClearOfMesh(const btCollisionObject& body, const btCollisionObject& mesh, btBroadphasePair& pair);
    bool PartsClearOfBox(const btCollisionObject& body, const btCollisionObject& other, btBroadphasePair& pair);
    bool TriggerBoxOverlaps(btBroadphasePair& pair, btCollisionDispatcher& dispatcher);

    Impl& impl_;
    btManifoldArray manifolds_;  // a pair's manifolds, looked at in turn
  };

  // The dispatcher, knowing the pair shortcuts.
  struct Dispatcher : btCollisionDispatcher {
    PairShortcuts* pairs;
    Dispatcher(btCollisionConfiguration* config, PairShortcuts* shortcuts)
        : btCollisionDispatcher(config), pairs(shortcuts) {}
  };

  // The wheels of one body, a step at a time, through the wheel solver (physics_wheels.cpp).
  class WheelStepper {
   public:
    void Step(Impl& impl, Rigidbody& b, float step);

   private:
    WheelCaster caster_;
    // Scratch of one body's wheel step, made once.
    WheelFrame frames_[BodyState::SprungSplit::kMax];
    WheelContact contacts_[BodyState::SprungSplit::kMax];
  };

  PairFilter filter;  // outlives the world that points at it
  btDefaultCollisionConfiguration config;
  PairShortcuts pairs{*this};
  Dispatcher dispatcher{&config, &pairs};
  NearLeavesBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  OneIslandWorld world{&dispatcher, &broadphase, &solver, &config};
  btVector3 gravity{0.0f, -9.81f, 0.0f};
  float dt = 0.02f;
  ShortcutSwitch shortcuts;

  // Bullet objects name their body or collider by slot (user indices).
  SlotPool<Rigidbody> bodies;
  SlotPool<Collider> colliders;
  std::vector<WheelCollider*> wheels;
  // Bodies parents first, so a body on a moving body's child is written after its parent.
  std::vector<Rigidbody*> writeOrder;
  bool dirty = true;

  StaticsTracker statics;
  EventCollector events;
  WheelStepper wheelStepper;

  // Tells one world from another, for what callers keep between casts (RayRegion).
  const uint64_t serial = NewSerial();
  static uint64_t NewSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
  }
  StaticsStamp Stamp() const { return {serial, statics.Version()}; }

  Impl();

  // Look-ups (physics_world.cpp).
  Collider* ColliderOf(const btCollisionObject* object, int index) const;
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

  // Which collider and wheel belongs to which body (physics_structure.cpp).
  void Flush();

  // Step stages (physics_sync.cpp).
  void SyncBodies();
  static void PreTick(btDynamicsWorld* w, btScalar timeStep);
  void BeforeInternalStep(float step);
  void PosesOut();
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
