#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_caster.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_solver.h"
#include "engine/scene/game_object.h"

namespace engine {

// --- Transform helpers ----------------------------------------------------

void WorldPose(const Transform& t, Vec3& position, Quat& rotation, Vec3* scale) {
  const Transform* chain[64];
  int n = 0;
  for (const Transform* p = &t; p && n < 64; p = p->Parent()) chain[n++] = p;
  Vec3 pos;
  Quat rot;
  Vec3 sc = Vec3::One();
  for (int i = n - 1; i >= 0; --i) {
    pos = pos + rot * Scale(sc, chain[i]->LocalPosition());
    rot = rot * chain[i]->LocalRotation();
    sc = Scale(sc, chain[i]->LocalScale());
  }
  position = pos;
  rotation = rot;
  if (scale) *scale = sc;
}

bool ChainCache::Update(const Transform* from, const Transform* stopAt) {
  int n = 0;
  bool changed = false;
  for (const Transform* t = from; t && t != stopAt; t = t->Parent()) {
    if (n >= kMax) {
      length = kMax + 1;
      return true;
    }
    Vec3 p = t->LocalPosition(), s = t->LocalScale();
    Quat q = t->LocalRotation();
    if (n >= length || !(pos[n] == p) || !(rot[n] == q) || !(scale[n] == s)) {
      changed = true;
      pos[n] = p;
      rot[n] = q;
      scale[n] = s;
    }
    ++n;
  }
  if (n != length) changed = true;
  length = n;
  return changed;
}

namespace {

btTransform ToBt(Vec3 p, Quat q) { return btTransform(engine::ToBt(q), engine::ToBt(p)); }

bool NearlyIdentity(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return t.getOrigin().length2() < 1e-10f && std::fabs(std::fabs(q.w()) - 1.0f) < 1e-6f;
}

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

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  int childIndex = -1;
  ClosestRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
    m_collisionFilterGroup = kGroupDynamic;
    m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~kTriggerGroups;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!object->hasContactResponse()) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

constexpr int kStaticMask = kGroupDynamic;
constexpr int kStaticTriggerMask = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
constexpr int kBodyTriggerMask = kGroupDynamic | kGroupKinematic | kGroupStaticTrigger | kGroupBodyTrigger;
constexpr int kDynamicMask = btBroadphaseProxy::AllFilter;
constexpr int kKinematicMask = btBroadphaseProxy::AllFilter & ~(kGroupStatic | kGroupKinematic);
// Gauss-Seidel passes over a car's tyre rows per step.
constexpr int kFrictionPasses = 2;

}  // namespace

// --- World state ----------------------------------------------------------

struct PhysicsWorld::Impl {
  PairFilter filter;  // outlives the world that points at it
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btVector3 gravity{0.0f, -9.81f, 0.0f};
  float dt = 0.02f;

  std::vector<Rigidbody*> bodies;  // by slot; null = free
  std::vector<int> freeBodySlots;
  std::vector<Collider*> colliders;  // by slot; null = free
  // Colliders without a body, in slot order, for the per-step look at whether
  // they moved (the three pointers at hand, so the loads need not wait on each other).
  struct StaticEntry {
    Collider* collider;
    ColliderState* state;
    const Transform* transform;
  };
  std::vector<StaticEntry> statics;
  std::vector<int> freeColliderSlots;
  std::vector<WheelCollider*> wheels;
  // Bodies parents first, so a body on a moving body's child is written after its parent.
  std::vector<Rigidbody*> writeOrder;
  uint32_t nextSerial = 1;
  bool dirty = true;

  WheelCaster caster;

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
  std::vector<uint64_t> prevContacts, curContacts, prevTriggers, curTriggers;
  std::vector<Event> events;
  std::vector<ContactPoint> contactPool;
  bool delivering = false;

  Impl() {
    world.setGravity(gravity);
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setInternalTickCallback(&Impl::PreTick, this, true);
    // Room for a few dozen cars, each with a sensor overlapping walls, gates and
    // other cars, so the lists do not grow during a race.
    touches.reserve(1024);
    prevContacts.reserve(512);
    curContacts.reserve(512);
    prevTriggers.reserve(512);
    curTriggers.reserve(512);
    events.reserve(512);
    contactPool.reserve(2048);
  }

  // --- Lookups ---

  Collider* ColliderOf(const btCollisionObject* object, int index) const {
    switch (object->getUserIndex()) {
      case kKindStatic:
      case kKindBodyTrigger: {
        int slot = object->getUserIndex3();
        return slot >= 0 && slot < static_cast<int>(colliders.size()) ? colliders[slot] : nullptr;
      }
      case kKindBody: {
        int slot = object->getUserIndex2();
        if (slot < 0 || slot >= static_cast<int>(bodies.size()) || !bodies[slot]) return nullptr;
        const BodyState& st = *bodies[slot]->state_;
        if (st.children.empty()) return nullptr;
        if (st.shape == st.compound.get()) {
          return index >= 0 && index < static_cast<int>(st.children.size()) ? st.children[index] : nullptr;
        }
        return st.children[0];
      }
      default: return nullptr;
    }
  }

  Collider* LiveCollider(int slot, uint32_t serial) const {
    if (slot < 0 || slot >= static_cast<int>(colliders.size())) return nullptr;
    Collider* c = colliders[slot];
    return c && c->state_->serial == serial ? c : nullptr;
  }

  // --- Shapes ---

  // (Re)builds a collider's own shape from its fields and the object's scale.
  static bool BuildShape(Collider& c, Vec3 scale) {
    ColliderState& st = *c.state_;
    st.shape.reset();
    st.meshArray.reset();
    st.builtScale = scale;
    if (st.kind == ColliderKind::Box) {
      auto& box = static_cast<BoxCollider&>(c);
      Vec3 s = Scale(box.size, scale);
      btVector3 half(std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f, std::fabs(s.z) * 0.5f);
      half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
      auto shape = std::make_unique<btBoxShape>(half);
      shape->setMargin(std::min(btScalar(0.04), half.minAxis() * btScalar(0.5)));
      st.shape = std::move(shape);
      st.builtCenter = box.center;
      st.builtSize = box.size;
      return true;
    }
    auto& mesh = static_cast<MeshCollider&>(c);
    st.builtMeshVersion = mesh.meshVersion_;
    const auto& v = mesh.vertices_;
    const auto& idx = mesh.indices_;
    st.meshVertices.clear();
    st.meshIndices.clear();
    int triangles = static_cast<int>(idx.size() / 3);
    for (int i = 0; i < triangles * 3; ++i)
      if (idx[i] < 0 || idx[i] >= static_cast<int>(v.size())) {
        Log::Error("MeshCollider on \"" + c.GetGameObject().Name() + "\": index out of range, mesh ignored");
        return false;
      }
    if (triangles == 0) return false;
    st.meshVertices.reserve(v.size());
    for (Vec3 p : v) st.meshVertices.push_back(engine::ToBt(Scale(p, scale)));
    st.meshIndices.assign(idx.begin(), idx.begin() + triangles * 3);
    st.meshArray = std::make_unique<btTriangleIndexVertexArray>(
        triangles, st.meshIndices.data(), 3 * static_cast<int>(sizeof(int)), static_cast<int>(st.meshVertices.size()),
        st.meshVertices[0].m_floats, static_cast<int>(sizeof(btVector3)));
    st.shape = std::make_unique<btBvhTriangleMeshShape>(st.meshArray.get(), true);
    return true;
  }

  static bool ShapeFieldsChanged(const Collider& c, Vec3 scale) {
    const ColliderState& st = *c.state_;
    if (!(st.builtScale == scale)) return true;
    if (st.kind == ColliderKind::Box) {
      const auto& box = static_cast<const BoxCollider&>(c);
      return !(box.size == st.builtSize) || !(box.center == st.builtCenter);
    }
    return static_cast<const MeshCollider&>(c).meshVersion_ != st.builtMeshVersion;
  }

  static Vec3 CenterOf(const Collider& c) {
    return c.state_->kind == ColliderKind::Box ? static_cast<const BoxCollider&>(c).center : Vec3::Zero();
  }

  // World pose of a collider's shape (centre included) from its transform.
  static btTransform ShapePose(const Collider& c, Vec3 pos, Quat rot, Vec3 scale) {
    return ToBt(pos + rot * Scale(scale, CenterOf(c)), rot);
  }

  void RemoveOwnObject(ColliderState& st) {
    if (st.object && st.inWorld) world.removeCollisionObject(st.object.get());
    st.inWorld = false;
    st.object.reset();
  }

  // Static collider or body trigger: a collision object of its own.
  void BuildOwnObject(Collider& c, int bodySlot) {
    ColliderState& st = *c.state_;
    RemoveOwnObject(st);
    Vec3 pos, scale;
    Quat rot;
    WorldPose(c.GetTransform(), pos, rot, &scale);
    if (!BuildShape(c, scale)) return;
    st.object = std::make_unique<btCollisionObject>();
    st.object->setCollisionShape(st.shape.get());
    st.object->setFriction(kObjectFriction);
    st.object->setUserIndex(bodySlot >= 0 ? kKindBodyTrigger : kKindStatic);
    st.object->setUserIndex2(bodySlot);
    st.object->setUserIndex3(st.slot);
    int flags = 0;
    if (st.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (bodySlot < 0) flags |= btCollisionObject::CF_STATIC_OBJECT;
    st.object->setCollisionFlags(flags);
    if (bodySlot >= 0) {
      st.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
      // Static: its box is refreshed only when it moves.
      st.object->setActivationState(ISLAND_SLEEPING);
    }
    st.lastPos = pos;
    st.lastRot = rot;
    if (bodySlot >= 0) {
      const BodyState& bs = *bodies[bodySlot]->state_;
      st.object->setWorldTransform(bs.body ? bs.body->getWorldTransform() * bs.comLocal.inverse() * st.relToObject
                                           : ShapePose(c, pos, rot, scale));
    } else {
      st.object->setWorldTransform(ShapePose(c, pos, rot, scale));
    }
    int group, mask;
    if (bodySlot >= 0) {
      group = kGroupBodyTrigger;
      mask = kBodyTriggerMask;
    } else if (st.trigger) {
      group = kGroupStaticTrigger;
      mask = kStaticTriggerMask;
    } else {
      group = kGroupStatic;
      mask = kStaticMask;
    }
    world.addCollisionObject(st.object.get(), group, mask);
    st.inWorld = true;
    world.updateSingleAabb(st.object.get());
  }

  // Pose of an attached collider relative to its body's object frame.
  static void CaptureRelative(Collider& c, const Rigidbody& body) {
    Vec3 bp, cp, cs;
    Quat bq, cq;
    WorldPose(body.GetTransform(), bp, bq);
    WorldPose(c.GetTransform(), cp, cq, &cs);
    Quat inv = bq.Inverse();
    Vec3 center = cp + cq * Scale(cs, CenterOf(c));
    c.state_->relToObject = ToBt(inv * (center - bp), (inv * cq).Normalized());
  }

  void RemoveBody(BodyState& st) {
    if (st.body && st.inWorld) world.removeRigidBody(st.body.get());
    st.inWorld = false;
  }

  void AddBody(Rigidbody& b) {
    BodyState& st = *b.state_;
    if (b.isKinematic)
      world.addRigidBody(st.body.get(), kGroupKinematic, kKinematicMask);
    else
      world.addRigidBody(st.body.get(), kGroupDynamic, kDynamicMask);
    st.inWorld = true;
  }

  void ApplyMass(Rigidbody& b) {
    BodyState& st = *b.state_;
    btRigidBody& rb = *st.body;
    float mass = std::max(b.mass, 1e-4f);
    int flags = rb.getCollisionFlags();
    if (b.isKinematic) {
      rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb.setMassProps(0, btVector3(0, 0, 0));
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      rb.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      rb.setMassProps(mass, st.unitInertia * mass);
    }
    rb.updateInertiaTensor();
    st.appliedMass = b.mass;
    st.appliedKinematic = b.isKinematic;
  }

  void ApplyGravity(Rigidbody& b) {
    b.state_->body->setGravity(b.useGravity ? gravity : btVector3(0, 0, 0));
    b.state_->appliedGravity = b.useGravity;
  }

  // Compound shape, centre of mass, inertia and the Bullet body itself.
  void RebuildBody(Rigidbody& b) {
    BodyState& st = *b.state_;
    st.shapeDirty = false;
    btVector3 linVel = st.body ? st.body->getLinearVelocity() : engine::ToBt(st.pendingVelocity);
    btVector3 angVel = st.body ? st.body->getAngularVelocity() : engine::ToBt(st.pendingAngularVelocity);
    RemoveBody(st);

    // Child shapes and their poses in the object frame.
    std::vector<btTransform> rel;
    std::vector<btScalar> masses;
    for (Collider* c : st.children) {
      ColliderState& cs = *c->state_;
      Vec3 p, s;
      Quat q;
      WorldPose(c->GetTransform(), p, q, &s);
      if (!cs.shape || ShapeFieldsChanged(*c, s)) BuildShape(*c, s);
      CaptureRelative(*c, b);
      cs.chain.Invalidate();
      cs.chain.Update(&c->GetTransform(), &b.GetTransform());
      rel.push_back(cs.relToObject);
      btVector3 aabbMin, aabbMax;
      cs.shape->getAabb(btTransform::getIdentity(), aabbMin, aabbMax);
      btVector3 ext = aabbMax - aabbMin;
      masses.push_back(std::max(btScalar(1e-6), ext.x() * ext.y() * ext.z()));
    }

    btTransform principal = btTransform::getIdentity();
    if (!st.children.empty()) {
      btCompoundShape temp(false, static_cast<int>(st.children.size()));
      btScalar total = 0;
      for (size_t i = 0; i < st.children.size(); ++i) {
        temp.addChildShape(rel[i], st.children[i]->state_->shape.get());
        total += masses[i];
      }
      btVector3 inertia;
      temp.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
      st.unitInertia = inertia / total;
      st.shapeCom = FromBt(principal.getOrigin());
    } else {
      st.unitInertia = btVector3(1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f);
      st.shapeCom = Vec3::Zero();
    }
    btTransform oldCom = st.comLocal;
    st.comLocal = btTransform(principal.getRotation(), engine::ToBt(st.customCom ? st.customComValue : st.shapeCom));

    st.compound.reset();
    if (st.children.empty()) {
      if (!st.emptyShape) st.emptyShape = std::make_unique<btEmptyShape>();
      st.shape = st.emptyShape.get();
    } else if (st.children.size() == 1 && NearlyIdentity(st.comLocal.inverse() * rel[0])) {
      st.shape = st.children[0]->state_->shape.get();
    } else {
      st.compound = std::make_unique<btCompoundShape>(st.children.size() > 8, static_cast<int>(st.children.size()));
      for (size_t i = 0; i < st.children.size(); ++i)
        st.compound->addChildShape(st.comLocal.inverse() * rel[i], st.children[i]->state_->shape.get());
      st.shape = st.compound.get();
    }
    for (size_t i = 0; i < st.children.size(); ++i) st.children[i]->state_->childIndex = static_cast<int>(i);

    // Object pose: the transform (moved by code or last written).
    Vec3 pos;
    Quat rot;
    WorldPose(b.GetTransform(), pos, rot);
    if (st.body && st.lastPos == pos && st.lastRot == rot) {
      // Keep Bullet's exact pose; only the centre-of-mass frame may have moved.
      btTransform object = st.body->getWorldTransform() * oldCom.inverse();
      pos = FromBt(object.getOrigin());
      rot = FromBt(object.getRotation());
    }
    btTransform bodyPose = ToBt(pos, rot) * st.comLocal;

    if (!st.body) {
      btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass, 1e-4f), nullptr, st.shape,
                                                    st.unitInertia * std::max(b.mass, 1e-4f));
      info.m_friction = kObjectFriction;
      info.m_restitution = 0.0f;
      info.m_startWorldTransform = bodyPose;
      st.body = std::make_unique<btRigidBody>(info);
      st.body->setFlags(st.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      st.body->setActivationState(DISABLE_DEACTIVATION);
      st.body->setUserIndex(kKindBody);
      st.body->setUserIndex2(st.slot);
      st.body->setUserIndex3(-1);
    } else {
      st.body->setCollisionShape(st.shape);
    }
    st.body->setWorldTransform(bodyPose);
    st.body->setInterpolationWorldTransform(bodyPose);
    ApplyMass(b);
    ApplyGravity(b);
    if (!b.isKinematic) {
      st.body->setLinearVelocity(linVel);
      st.body->setAngularVelocity(angVel);
    }
    st.lastPos = pos;
    st.lastRot = rot;
    AddBody(b);
    world.updateSingleAabb(st.body.get());

    // Riding triggers follow the new frame.
    for (Collider* t : st.triggers) {
      CaptureRelative(*t, b);
      t->state_->chain.Invalidate();
      t->state_->chain.Update(&t->GetTransform(), &b.GetTransform());
      BuildOwnObject(*t, st.slot);
    }
  }

  // --- Structure ---

  void Flush() {
    if (!dirty) return;
    dirty = false;
    std::vector<std::vector<Collider*>> oldChildren(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i]) {
        oldChildren[i] = std::move(bodies[i]->state_->children);
        bodies[i]->state_->children.clear();
        bodies[i]->state_->triggers.clear();
        bodies[i]->state_->wheels.clear();
      }
    for (Collider* c : colliders) {
      if (!c) continue;
      ColliderState& st = *c->state_;
      Rigidbody* body = st.kind == ColliderKind::Mesh ? nullptr : FindAttachedBody(c->GetTransform());
      bool trigger = c->isTrigger;
      bool wasOwn = st.object != nullptr;
      bool own = body == nullptr || trigger;
      bool changed = body != st.body || trigger != st.trigger;
      if (changed && st.body && !st.trigger && bodies[st.body->state_->slot] == st.body)
        st.body->state_->shapeDirty = true;  // leaves a compound
      st.body = body;
      st.trigger = trigger;
      if (!own) {
        RemoveOwnObject(st);
        body->state_->children.push_back(c);
      } else {
        if (body) body->state_->triggers.push_back(c);
        Vec3 pos, scale;
        Quat rot;
        WorldPose(c->GetTransform(), pos, rot, &scale);
        if (changed || !wasOwn || ShapeFieldsChanged(*c, scale)) {
          if (body) {
            CaptureRelative(*c, *body);
            st.chain.Invalidate();
            st.chain.Update(&c->GetTransform(), &body->GetTransform());
            if (!body->state_->shapeDirty && body->state_->body) BuildOwnObject(*c, body->state_->slot);
          } else {
            BuildOwnObject(*c, -1);
          }
        }
      }
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
      Rigidbody* b = bodies[i];
      if (!b) continue;
      BodyState& st = *b->state_;
      if (st.shapeDirty || !st.body || oldChildren[i] != st.children) RebuildBody(*b);
    }
    statics.clear();
    for (Collider* c : colliders)
      if (c && !c->state_->body) statics.push_back({c, c->state_.get(), &c->GetTransform()});
    writeOrder.clear();
    for (Rigidbody* b : bodies)
      if (b) writeOrder.push_back(b);
    auto depth = [](const Rigidbody* b) {
      int d = 0;
      for (const Transform* t = b->GetTransform().Parent(); t; t = t->Parent()) ++d;
      return d;
    };
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [&](const Rigidbody* x, const Rigidbody* y) { return depth(x) < depth(y); });
    for (WheelCollider* w : wheels) {
      Rigidbody* body = FindAttachedBody(w->GetTransform());
      w->body_ = body;
      if (!body) {
        w->grounded_ = false;
        continue;
      }
      WheelLink link;
      link.wheel = w;
      body->state_->wheels.push_back(link);
    }
  }

  // --- Step stages ---

  void SyncIn() {
    for (Rigidbody* b : bodies) {
      if (!b) continue;
      BodyState& st = *b->state_;
      // Shapes of the compound children.
      bool rebuild = st.shapeDirty;
      for (Collider* c : st.children) {
        ColliderState& cs = *c->state_;
        if (cs.chain.Update(&c->GetTransform(), &b->GetTransform())) rebuild = true;
        if (cs.kind == ColliderKind::Box) {
          const auto& box = static_cast<const BoxCollider&>(*c);
          if (!(box.size == cs.builtSize) || !(box.center == cs.builtCenter)) rebuild = true;
        }
      }
      if (rebuild) RebuildBody(*b);
      if (b->isKinematic != st.appliedKinematic) {
        RemoveBody(st);
        ApplyMass(*b);
        AddBody(*b);
      } else if (b->mass != st.appliedMass) {
        ApplyMass(*b);
      }
      if (b->useGravity != st.appliedGravity) ApplyGravity(*b);

      btRigidBody& rb = *st.body;
      Vec3 pos;
      Quat rot;
      WorldPose(b->GetTransform(), pos, rot);
      bool moved = !(pos == st.lastPos) || !(rot == st.lastRot);
      if (st.hasMovePos) pos = st.movePos, moved = true;
      if (st.hasMoveRot) rot = st.moveRot.Normalized(), moved = true;
      st.hasMovePos = st.hasMoveRot = false;
      if (moved) {
        btTransform pose = ToBt(pos, rot) * st.comLocal;
        rb.setWorldTransform(pose);
        // Kinematic: Bullet derives the velocity from the last pose; dynamic: a teleport.
        if (!b->isKinematic) rb.setInterpolationWorldTransform(pose);
        world.updateSingleAabb(&rb);
        st.lastPos = pos;
        st.lastRot = rot;
      }
      // Triggers riding on the body.
      for (Collider* t : st.triggers) {
        ColliderState& ts = *t->state_;
        Vec3 tp, tsc;
        Quat tq;
        bool chainMoved = ts.chain.Update(&t->GetTransform(), &b->GetTransform());
        if (chainMoved || ShapeFieldsChanged(*t, ts.builtScale)) {
          WorldPose(t->GetTransform(), tp, tq, &tsc);
          CaptureRelative(*t, *b);
          if (ShapeFieldsChanged(*t, tsc) || !ts.object) BuildOwnObject(*t, st.slot);
        }
        if (ts.object) ts.object->setWorldTransform(rb.getWorldTransform() * st.comLocal.inverse() * ts.relToObject);
      }
      // Wheels: where they sit on the body.
      for (WheelLink& link : st.wheels) {
        if (link.chain.Update(&link.wheel->GetTransform(), &b->GetTransform())) {
          Vec3 bp, wp, ws;
          Quat bq, wq;
          WorldPose(b->GetTransform(), bp, bq);
          WorldPose(link.wheel->GetTransform(), wp, wq, &ws);
          Quat inv = bq.Inverse();
          link.relPos = inv * (wp - bp);
          link.relRot = (inv * wq).Normalized();
          link.relScale = ws;
        }
      }
    }
    // Static colliders follow their transforms; most never move, so only those
    // whose transform changed since the last step are looked at closely.
    for (const StaticEntry& e : statics) {
      Collider* c = e.collider;
      ColliderState& st = *e.state;
      const uint64_t version = e.transform->WorldVersion();
      if (version == st.syncedVersion && !ShapeFieldsChanged(*c, st.builtScale) && c->isTrigger == st.trigger) continue;
      st.syncedVersion = version;
      Vec3 pos, scale;
      Quat rot;
      WorldPose(c->GetTransform(), pos, rot, &scale);
      if (ShapeFieldsChanged(*c, scale) || c->isTrigger != st.trigger) {
        st.trigger = c->isTrigger;
        BuildOwnObject(*c, -1);
        continue;
      }
      if (!st.object) continue;  // no usable shape (an empty or broken mesh)
      if (!(pos == st.lastPos) || !(rot == st.lastRot)) {
        st.object->setWorldTransform(ShapePose(*c, pos, rot, scale));
        world.updateSingleAabb(st.object.get());
        st.lastPos = pos;
        st.lastRot = rot;
      }
    }
  }

  static void PreTick(btDynamicsWorld* w, btScalar timeStep) {
    static_cast<Impl*>(w->getWorldUserInfo())->BeforeInternalStep(timeStep);
  }

  void BeforeInternalStep(float step) {
    for (Rigidbody* b : bodies) {
      if (!b || !b->state_->body) continue;
      BodyState& st = *b->state_;
      btRigidBody& rb = *st.body;
      if (!b->isKinematic) {
        // Collected forces, then drag.
        const btScalar invMass = rb.getInvMass();
        const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
        btVector3 v = rb.getLinearVelocity() + (st.impulse + st.force * step) * invMass + st.deltaV +
                      st.acceleration * step;
        btVector3 av = rb.getAngularVelocity() + invI * (st.angularImpulse + st.torque * step) + st.deltaW +
                       st.angularAcceleration * step;
        v *= std::max(0.0f, 1.0f - b->drag * step);
        av *= std::max(0.0f, 1.0f - b->angularDrag * step);
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(av);
      }
      st.force = st.torque = st.impulse = st.angularImpulse = btVector3(0, 0, 0);
      st.acceleration = st.angularAcceleration = st.deltaV = st.deltaW = btVector3(0, 0, 0);
    }
    for (Rigidbody* b : bodies)
      if (b && b->state_->body && !b->state_->wheels.empty()) StepWheels(*b, step);
  }

  void StepWheels(Rigidbody& b, float step) {
    BodyState& st = *b.state_;
    btRigidBody& rb = *st.body;
    constexpr int kMaxWheels = 32;
    const int n = std::min(static_cast<int>(st.wheels.size()), kMaxWheels);
    const btTransform object = rb.getWorldTransform() * st.comLocal.inverse();

    // Loads split by where the wheels sit around the centre of mass.
    float xs[kMaxWheels], zs[kMaxWheels], sprung[kMaxWheels];
    const btVector3 com = st.comLocal.getOrigin();
    for (int i = 0; i < n; ++i) {
      const WheelLink& link = st.wheels[i];
      Vec3 local = link.relPos + link.relRot * Scale(link.relScale, link.wheel->center);
      xs[i] = local.x - com.x();
      zs[i] = local.z - com.z();
    }
    WheelSolver::SprungMasses(xs, zs, n, b.isKinematic ? 0.0f : std::max(b.mass, 1e-4f), sprung);

    WheelFrame frames[kMaxWheels];
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < n; ++i) {
      WheelCollider& w = *st.wheels[i].wheel;
      w.sprungMass_ = sprung[i];
      frames[i] = WheelSolver::Frame(w, st.wheels[i], object);
      float len = std::max(w.suspensionDistance, 0.0f) + std::max(w.radius, 1e-3f);
      btVector3 end = frames[i].hardPoint - frames[i].up * len;
      lo.setMin(frames[i].hardPoint);
      lo.setMin(end);
      hi.setMax(frames[i].hardPoint);
      hi.setMax(end);
    }
    if (b.isKinematic) return;
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    caster.world = &world;
    caster.Gather(broadphase, lo - pad, hi + pad, st.slot);

    const btVector3 gravity = rb.getGravity();
    const btVector3 predictedDv = rb.getTotalForce() * rb.getInvMass() * step;
    // Suspension of every wheel first, so no wheel's friction answers another
    // wheel's spring kick; then the friction rows, Gauss-Seidel over the wheels.
    WheelContact contacts[kMaxWheels];
    int grounded[kMaxWheels];
    int groundedCount = 0;
    bool driveIntent = false;
    for (int i = 0; i < n; ++i) driveIntent |= st.wheels[i].wheel->motorTorque != 0.0f;
    for (int i = 0; i < n; ++i) {
      WheelCollider& w = *st.wheels[i].wheel;
      WheelFrame& f = frames[i];
      float len = std::max(w.suspensionDistance, 0.0f) + std::max(w.radius, 1e-3f);
      WheelRayHit rh;
      WheelGround ground;
      if (caster.Cast(f.hardPoint, -f.up, len, rh)) {
        ground.hit = true;
        ground.point = rh.point;
        ground.normal = rh.normal;
        ground.distance = rh.distance;
        ground.collider = ColliderOf(rh.object, rh.childIndex);
        if (rh.object->getUserIndex() == kKindBody) {
          auto* other = const_cast<btRigidBody*>(btRigidBody::upcast(rh.object));
          if (other && other->getInvMass() > 0) ground.body = other;
        }
      }
      if (WheelSolver::Suspension(w, f, ground, rb, gravity, predictedDv, step, driveIntent, contacts[i])) grounded[groundedCount++] = i;
    }
    for (int k = 0; k < groundedCount; ++k) WheelSolver::ApplyLoad(contacts[grounded[k]], rb, step);
    for (int k = 0; k < groundedCount; ++k)
      WheelSolver::BumpStop(*st.wheels[grounded[k]].wheel, contacts[grounded[k]], rb, predictedDv, step);
    for (int pass = 0; pass < kFrictionPasses; ++pass)
      for (int k = 0; k < groundedCount; ++k)
        WheelSolver::Friction(*st.wheels[grounded[k]].wheel, contacts[grounded[k]], rb, predictedDv, step);
    for (int k = 0; k < groundedCount; ++k)
      WheelSolver::Finish(*st.wheels[grounded[k]].wheel, contacts[grounded[k]], rb, predictedDv, step);
  }

  void PosesOut() {
    for (Rigidbody* b : writeOrder) {
      BodyState& st = *b->state_;
      if (!st.body) continue;
      btTransform object = st.body->getWorldTransform() * st.comLocal.inverse();
      b->GetTransform().SetPositionAndRotation(FromBt(object.getOrigin()), FromBt(object.getRotation()));
    }
    // Read back once all are written: what the next step compares against.
    for (Rigidbody* b : writeOrder) WorldPose(b->GetTransform(), b->state_->lastPos, b->state_->lastRot);
  }

  // --- Events ---

  void CollectEvents() {
    touches.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (points == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      for (int j = 0; j < points; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        if (pt.getDistance() > 0) continue;
        Collider* c0 = ColliderOf(o0, pt.m_index0);
        Collider* c1 = ColliderOf(o1, pt.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        bool swap = c1->state_->serial < c0->state_->serial;
        Collider* a = swap ? c1 : c0;
        Collider* b = swap ? c0 : c1;
        Touch t;
        t.key = (uint64_t(a->state_->serial) << 32) | b->state_->serial;
        t.slotA = a->state_->slot;
        t.slotB = b->state_->slot;
        // Bullet's normal points from body 1 toward body 0.
        Vec3 normalOn1 = FromBt(pt.m_normalWorldOnB);
        t.point.normal = swap ? -normalOn1 : normalOn1;
        t.point.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        t.point.separation = pt.getDistance();
        t.point.thisCollider = a;
        t.point.otherCollider = b;
        touches.push_back(t);
      }
    }
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });

    events.clear();
    contactPool.clear();
    curContacts.clear();
    curTriggers.clear();
    for (size_t i = 0; i < touches.size();) {
      size_t j = i;
      while (j < touches.size() && touches[j].key == touches[i].key) ++j;
      const Touch& t = touches[i];
      Collider* a = colliders[t.slotA];
      Collider* b = colliders[t.slotB];
      Event e;
      e.slotA = t.slotA;
      e.slotB = t.slotB;
      e.serialA = a->state_->serial;
      e.serialB = b->state_->serial;
      e.trigger = a->state_->trigger || b->state_->trigger;
      if (e.trigger) {
        curTriggers.push_back(t.key);
        e.enter = !std::binary_search(prevTriggers.begin(), prevTriggers.end(), t.key);
        e.first = e.count = 0;
        if (e.enter) events.push_back(e);
      } else {
        curContacts.push_back(t.key);
        e.enter = !std::binary_search(prevContacts.begin(), prevContacts.end(), t.key);
        e.first = static_cast<int>(contactPool.size());
        e.count = static_cast<int>(j - i);
        for (size_t k = i; k < j; ++k) contactPool.push_back(touches[k].point);
        for (size_t k = i; k < j; ++k) {
          ContactPoint p = touches[k].point;
          p.normal = -p.normal;
          std::swap(p.thisCollider, p.otherCollider);
          contactPool.push_back(p);
        }
        events.push_back(e);
      }
      i = j;
    }
    std::swap(prevContacts, curContacts);
    std::swap(prevTriggers, curTriggers);
  }

  template <class Fn>
  static void Deliver(Collider& to, Fn&& fn) {
    GameObject& own = to.GetGameObject();
    auto each = [&](GameObject& object) {
      const auto& comps = object.Components();
      for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->IsActiveAndEnabled()) fn(*c);
      }
    };
    each(own);
    Rigidbody* body = to.state_->body;
    if (body && &body->GetGameObject() != &own) each(body->GetGameObject());
  }

  void DeliverEvents() {
    delivering = true;
    for (size_t i = 0; i < events.size(); ++i) {
      const Event e = events[i];
      Collider* a = LiveCollider(e.slotA, e.serialA);
      Collider* b = LiveCollider(e.slotB, e.serialB);
      if (!a || !b) continue;
      if (e.trigger) {
        Deliver(*a, [&](Component& c) {
          if (Collider* other = LiveCollider(e.slotB, e.serialB)) c.OnTriggerEnter(*other);
        });
        a = LiveCollider(e.slotA, e.serialA);
        b = LiveCollider(e.slotB, e.serialB);
        if (!a || !b) continue;
        Deliver(*b, [&](Component& c) {
          if (Collider* other = LiveCollider(e.slotA, e.serialA)) c.OnTriggerEnter(*other);
        });
        continue;
      }
      auto send = [&](Collider& self, Collider& other, int first) {
        Collision col;
        col.collider = &other;
        col.rigidbody = other.state_->body;
        col.gameObject = &other.GetGameObject();
        col.contacts = std::span<const ContactPoint>(contactPool.data() + first, static_cast<size_t>(e.count));
        Deliver(self, [&](Component& c) {
          if (!LiveCollider(e.slotA, e.serialA) || !LiveCollider(e.slotB, e.serialB)) return;
          if (e.enter)
            c.OnCollisionEnter(col);
          else
            c.OnCollisionStay(col);
        });
      };
      send(*a, *b, e.first);
      a = LiveCollider(e.slotA, e.serialA);
      b = LiveCollider(e.slotB, e.serialB);
      if (a && b) send(*b, *a, e.first + e.count);
    }
    delivering = false;
  }

  void Step(float step) {
    dt = step;
    // A trigger flag flipped by code moves the collider in or out of its body's
    // compound (static colliders pick theirs up in SyncIn).
    for (Rigidbody* b : bodies) {
      if (!b) continue;
      for (Collider* c : b->state_->children) dirty |= c->isTrigger != c->state_->trigger;
      for (Collider* c : b->state_->triggers) dirty |= c->isTrigger != c->state_->trigger;
    }
    Flush();
    SyncIn();
    world.stepSimulation(step, 0);
    PosesOut();
    CollectEvents();
    DeliverEvents();
  }
};

// --- PhysicsWorld ---------------------------------------------------------

GameObject* RaycastHit::GetGameObject() const { return collider ? &collider->GetGameObject() : nullptr; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Components may outlive the world: leave them nothing to reach back into.
  for (Rigidbody* b : impl_->bodies)
    if (b) Unregister(*b);
  for (Collider* c : impl_->colliders)
    if (c) Unregister(*c);
  while (!impl_->wheels.empty()) Unregister(*impl_->wheels.back());
}

void PhysicsWorld::OnPhysicsStep(float fixedDelta) {
  if (!(fixedDelta > 0.0f)) return;
  impl_->Step(fixedDelta);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  impl_->Flush();
  float len = direction.Length();
  if (!(len > 1e-6f) || !(maxDistance >= 0.0f)) return false;
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxRayDistance);
  btVector3 from = engine::ToBt(origin), to = engine::ToBt(origin + dir * dist);
  ClosestRay ray(from, to);
  impl_->world.rayTest(from, to, ray);
  if (!ray.hasHit()) return false;
  Collider* c = impl_->ColliderOf(ray.m_collisionObject, ray.childIndex);
  if (!c) return false;
  hit.collider = c;
  hit.point = FromBt(ray.m_hitPointWorld);
  hit.normal = FromBt(ray.m_hitNormalWorld.normalized());
  hit.distance = ray.m_closestHitFraction * dist;
  hit.rigidbody = c->state_->body;
  return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance);
}

Vec3 PhysicsWorld::Gravity() const { return FromBt(impl_->gravity); }

void PhysicsWorld::SetGravity(Vec3 gravity) {
  impl_->gravity = engine::ToBt(gravity);
  impl_->world.setGravity(impl_->gravity);
  for (Rigidbody* b : impl_->bodies)
    if (b && b->state_->body) impl_->ApplyGravity(*b);
}

int PhysicsWorld::BodyCount() const {
  return static_cast<int>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](Rigidbody* b) { return b; }));
}

int PhysicsWorld::StaticColliderCount() const {
  int n = 0;
  for (Collider* c : impl_->colliders)
    if (c && !c->state_->body) ++n;
  return n;
}

int PhysicsWorld::WheelCount() const { return static_cast<int>(impl_->wheels.size()); }

btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() { return impl_->world; }

void PhysicsWorld::MarkDirty() { impl_->dirty = true; }

void PhysicsWorld::Register(Rigidbody& body) {
  BodyState& st = *body.state_;
  if (st.registered) return;
  int slot;
  if (!impl_->freeBodySlots.empty()) {
    slot = impl_->freeBodySlots.back();
    impl_->freeBodySlots.pop_back();
    impl_->bodies[slot] = &body;
  } else {
    slot = static_cast<int>(impl_->bodies.size());
    impl_->bodies.push_back(&body);
  }
  st.slot = slot;
  st.registered = true;
  st.shapeDirty = true;
  body.world_ = this;
  impl_->dirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& body) {
  BodyState& st = *body.state_;
  if (!st.registered) return;
  Impl& im = *impl_;
  if (st.body) {
    // Keep the motion for a later re-enable.
    st.pendingVelocity = FromBt(st.body->getLinearVelocity());
    st.pendingAngularVelocity = FromBt(st.body->getAngularVelocity());
  }
  im.RemoveBody(st);
  for (Collider* c : st.triggers) im.RemoveOwnObject(*c->state_);
  for (Collider* c : st.children) {
    c->state_->body = nullptr;
    c->state_->childIndex = -1;
  }
  for (Collider* c : st.triggers) c->state_->body = nullptr;
  for (WheelLink& link : st.wheels) {
    link.wheel->body_ = nullptr;
    link.wheel->grounded_ = false;
  }
  st.children.clear();
  st.triggers.clear();
  st.wheels.clear();
  st.body.reset();
  st.compound.reset();
  st.shape = nullptr;
  im.bodies[st.slot] = nullptr;
  im.freeBodySlots.push_back(st.slot);
  im.writeOrder.erase(std::remove(im.writeOrder.begin(), im.writeOrder.end(), &body), im.writeOrder.end());
  st.slot = -1;
  st.registered = false;
  st.appliedMass = -1.0f;
  body.world_ = nullptr;
  im.dirty = true;
}

void PhysicsWorld::Register(Collider& collider) {
  ColliderState& st = *collider.state_;
  if (st.registered) return;
  st.kind = dynamic_cast<MeshCollider*>(&collider) ? ColliderKind::Mesh : ColliderKind::Box;
  int slot;
  if (!impl_->freeColliderSlots.empty()) {
    slot = impl_->freeColliderSlots.back();
    impl_->freeColliderSlots.pop_back();
    impl_->colliders[slot] = &collider;
  } else {
    slot = static_cast<int>(impl_->colliders.size());
    impl_->colliders.push_back(&collider);
  }
  st.slot = slot;
  st.serial = impl_->nextSerial++;
  st.registered = true;
  st.body = nullptr;
  st.trigger = collider.isTrigger;
  st.chain.Invalidate();
  collider.world_ = this;
  impl_->dirty = true;
}

void PhysicsWorld::Unregister(Collider& collider) {
  ColliderState& st = *collider.state_;
  if (!st.registered) return;
  Impl& im = *impl_;
  im.RemoveOwnObject(st);
  if (Rigidbody* body = st.body) {
    BodyState& bs = *body->state_;
    auto drop = [&](std::vector<Collider*>& list) {
      list.erase(std::remove(list.begin(), list.end(), &collider), list.end());
    };
    bool wasChild = std::find(bs.children.begin(), bs.children.end(), &collider) != bs.children.end();
    drop(bs.triggers);
    if (wasChild) {
      drop(bs.children);
      // The compound must not keep the shape that is about to go.
      im.RebuildBody(*body);
    }
  }
  st.shape.reset();
  st.meshArray.reset();
  st.body = nullptr;
  st.childIndex = -1;
  im.colliders[st.slot] = nullptr;
  im.freeColliderSlots.push_back(st.slot);
  st.slot = -1;
  st.serial = 0;
  st.registered = false;
  collider.world_ = nullptr;
  im.dirty = true;
}

void PhysicsWorld::Register(WheelCollider& wheel) {
  if (wheel.world_) return;
  wheel.world_ = this;
  wheel.worldIndex_ = static_cast<int>(impl_->wheels.size());
  impl_->wheels.push_back(&wheel);
  impl_->dirty = true;
}

void PhysicsWorld::Unregister(WheelCollider& wheel) {
  if (wheel.world_ != this) return;
  auto& list = impl_->wheels;
  int i = wheel.worldIndex_;
  list[i] = list.back();
  list[i]->worldIndex_ = i;
  list.pop_back();
  if (Rigidbody* body = wheel.body_) {
    auto& links = body->state_->wheels;
    links.erase(std::remove_if(links.begin(), links.end(), [&](const WheelLink& l) { return l.wheel == &wheel; }),
                links.end());
  }
  wheel.body_ = nullptr;
  wheel.world_ = nullptr;
  wheel.worldIndex_ = -1;
  wheel.grounded_ = false;
  impl_->dirty = true;
}

}  // namespace engine
