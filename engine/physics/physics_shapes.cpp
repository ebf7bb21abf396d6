// Collider shapes, the compound of a body, its mass, centre of mass and gravity.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

bool NearlyIdentity(const btTransform& t) {
  // q and -q are the same rotation, so w is compared by magnitude. The limits allow an offset of
  // 1e-5 and a turn of about 0.003 radians.
  const btQuaternion q = t.getRotation();
  return t.getOrigin().length2() < 1e-10f && std::fabs(std::fabs(q.w()) - 1.0f) < 1e-6f;
}

}  // namespace

// (Re)builds a collider's own shape from its fields and the object's scale.
bool PhysicsWorld::Impl::BuildShape(Collider& c, Vec3 scale) {
  ColliderState& st = *c.state_;
  // The mesh shape points into meshArray, which points into meshVertices and meshIndices, so they
  // go in that order. A caller must already have taken any object using this shape out of the
  // world. On a false return the shape stays null.
  st.shape.reset();
  st.meshArray.reset();
  st.builtScale = scale;
  if (st.kind == ColliderKind::Box) {
    auto& box = static_cast<BoxCollider&>(c);
    Vec3 s = Scale(box.Size(), scale);
    // A mirrored scale gives a negative size, hence the fabs: size 2 at scale -3 is -6, a half
    // extent of 3. The floor keeps a flat box from having zero thickness.
    btVector3 half(std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f, std::fabs(s.z) * 0.5f);
    half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
    auto shape = std::make_unique<btBoxShape>(half);
    shape->setMargin(std::min(btScalar(0.04), half.minAxis() * btScalar(0.5)));
    st.shape = std::move(shape);
    // The centre is not part of the Bullet shape; it enters through the collider's pose, as in
    // CaptureRelative.
    st.builtCenter = box.Center();
    st.builtSize = box.Size();
    return true;
  }
  auto& mesh = static_cast<MeshCollider&>(c);
  st.builtMeshVersion = mesh.meshVersion_;
  const auto& v = mesh.vertices_;
  const auto& idx = mesh.indices_;
  st.meshVertices.clear();
  st.meshIndices.clear();
  // Leftover indices that make no full triangle are dropped: 7 indices give 2 triangles and the
  // last one is ignored.
  int triangles = static_cast<int>(idx.size() / 3);
  // Bullet reads vertices through these indices without a range check, so one bad index rejects
  // the whole mesh before anything is built.
  for (int i = 0; i < triangles * 3; ++i)
    if (idx[i] < 0 || idx[i] >= static_cast<int>(v.size())) {
      Log::Error("MeshCollider on \"" + c.GetSceneObject().Name() + "\": index out of range, mesh ignored");
      return false;
    }
  if (triangles == 0) return false;
  st.meshVertices.reserve(v.size());
  for (Vec3 p : v) st.meshVertices.push_back(engine::ToBt(Scale(p, scale)));
  st.meshIndices.assign(idx.begin(), idx.begin() + triangles * 3);
  // Bullet keeps these pointers rather than copying the data, so both vectors must stay alive and
  // unresized as long as the shape does. The vertex stride is a whole btVector3, which has a
  // fourth, unused float.
  st.meshArray = std::make_unique<btTriangleIndexVertexArray>(
      triangles, st.meshIndices.data(), 3 * static_cast<int>(sizeof(int)), static_cast<int>(st.meshVertices.size()),
      st.meshVertices[0].m_floats, static_cast<int>(sizeof(btVector3)));
  st.shape = std::make_unique<btBvhTriangleMeshShape>(st.meshArray.get(), true);
  return true;
}

void PhysicsWorld::Impl::RemoveOwnObject(ColliderState& st) {
  // Ray regions keep raw pointers to static objects between casts, so a removal has to be
  // announced or a later cast would use a destroyed object.
  if (st.object) statics.Changed();
  if (st.object && st.inWorld) world.removeCollisionObject(st.object.get());
  st.inWorld = false;
  st.object.reset();
}

// Static collider or body trigger: a collision object of its own.
void PhysicsWorld::Impl::BuildOwnObject(Collider& c, int bodySlot) {
  ColliderState& st = *c.state_;
  // The old object goes first because BuildShape destroys the shape it points to. If BuildShape
  // then fails, the collider is left with no object, which SyncOne accepts.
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
    // Bullet's body pose is that of the centre of mass: undo comLocal to reach the object frame,
    // then apply relToObject. Unrotated, a body at (0, 2, 0) with its centre at (0, 0.5, 0) and a
    // trigger at (1, 0, 0) gives (1, 1.5, 0). CaptureRelative must have run before.
    const BodyState& bs = *bodies.At(bodySlot)->state_;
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
  statics.Changed();
  world.updateSingleAabb(st.object.get());
}

// Pose of an attached collider relative to its body's object frame.
void PhysicsWorld::Impl::CaptureRelative(Collider& c, const Rigidbody& body) {
  Vec3 bp, cp, cs;
  Quat bq, cq;
  WorldPose(body.GetTransform(), bp, bq);
  WorldPose(c.GetTransform(), cp, cq, &cs);
  Quat inv = bq.Inverse();
  // The collider's own scale stretches its centre offset. Unrotated, with the body at (10, 0, 0)
  // and the collider at (10, 1, 0), scale 2 and centre (0.5, 0, 0), the centre is (11, 1, 0) and
  // the relative position (1, 1, 0).
  Vec3 center = cp + cq * Scale(cs, CenterOf(c));
  c.state_->relToObject = ToBt(inv * (center - bp), (inv * cq).Normalized());
}

// Only leaves the world; the btRigidBody survives with its pose and velocities, which RebuildBody
// reuses.
void PhysicsWorld::Impl::RemoveBody(BodyState& st) {
  if (st.body && st.inWorld) world.removeRigidBody(st.body.get());
  st.inWorld = false;
}

void PhysicsWorld::Impl::AddBody(Rigidbody& b) {
  // The collision group is fixed when the body is added, so a change of isKinematic takes effect
  // here only after RemoveBody.
  BodyState& st = *b.state_;
  if (b.isKinematic)
    world.addRigidBody(st.body.get(), kGroupKinematic, kKinematicMask);
  else
    world.addRigidBody(st.body.get(), kGroupDynamic, kDynamicMask);
  st.inWorld = true;
}

void PhysicsWorld::Impl::ApplyMass(Rigidbody& b) {
  BodyState& st = *b.state_;
  btRigidBody& rb = *st.body;
  // Bullet treats mass 0 as static, so a dynamic body gets at least a tiny mass.
  float mass = std::max(b.mass, 1e-4f);
  // setMassProps sets or clears CF_STATIC_OBJECT itself, so the flags read here must be written
  // back before it runs, not after.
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

void PhysicsWorld::Impl::ApplyGravity(Rigidbody& b) {
  b.state_->body->setGravity(b.useGravity ? gravity : btVector3(0, 0, 0));
  b.state_->appliedGravity = b.useGravity;
}

// Compound shape, centre of mass, inertia and the Bullet body itself.
void PhysicsWorld::Impl::RebuildBody(Rigidbody& b) {
  BodyState& st = *b.state_;
  st.shapeDirty = false;
  // Read before ApplyMass can zero them. Until the first body exists, the pending values stand in.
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
    // Each child weighs as much as the volume of its bounding box, as if all had one density.
    // Boxes of volume 1 at x = 0 and 2 at x = 3 put the centre at x = 2.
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
    // Dividing by the total leaves inertia per unit of mass, so ApplyMass can scale it to any mass
    // without a rebuild.
    st.unitInertia = inertia / total;
    st.shapeCom = FromBt(principal.getOrigin());
  } else {
    // No shapes: the inertia of a solid unit cube, (1 + 1) / 12 per axis.
    st.unitInertia = btVector3(1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f);
    st.shapeCom = Vec3::Zero();
  }
  // The body's current pose is still expressed in this frame, so it is kept to recover the object
  // pose below.
  btTransform oldCom = st.comLocal;
  // A custom centre replaces the origin only; the axes and inertia still come from the shapes.
  st.comLocal = btTransform(principal.getRotation(), engine::ToBt(st.customCom ? st.customComValue : st.shapeCom));

  st.compound.reset();
  if (st.children.empty()) {
    if (!st.emptyShape) st.emptyShape = std::make_unique<btEmptyShape>();
    st.shape = st.emptyShape.get();
  } else if (st.children.size() == 1 && NearlyIdentity(st.comLocal.inverse() * rel[0])) {
    // A lone child already sitting at the centre of mass needs no compound. A box centred at (0,
    // 1, 0) qualifies, unless a custom centre moves the frame away from it.
    st.shape = st.children[0]->state_->shape.get();
  } else {
    st.compound = std::make_unique<btCompoundShape>(st.children.size() > 8, static_cast<int>(st.children.size()));
    for (size_t i = 0; i < st.children.size(); ++i)
      st.compound->addChildShape(st.comLocal.inverse() * rel[i], st.children[i]->state_->shape.get());
    st.shape = st.compound.get();
  }
  // Must match the order of addChildShape, since a ray hit is mapped back to its collider by child
  // index.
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
  // With the object at the origin, moving the centre from (0, 1, 0) to (0, 2, 0) moves Bullet's
  // pose likewise, while the object stays put.
  btTransform bodyPose = ToBt(pos, rot) * st.comLocal;

  if (!st.body) {
    btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass, 1e-4f), nullptr, st.shape,
                                                  st.unitInertia * std::max(b.mass, 1e-4f));
    info.m_friction = kObjectFriction;
    info.m_restitution = 0.0f;
    info.m_startWorldTransform = bodyPose;
    st.body = std::make_unique<btRigidBody>(info);
    // Without this flag, adding the body to the world would overwrite the gravity set by
    // ApplyGravity.
    st.body->setFlags(st.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    st.body->setActivationState(DISABLE_DEACTIVATION);
    st.body->setUserIndex(kKindBody);
    st.body->setUserIndex2(st.slot);
    st.body->setUserIndex3(-1);
  } else {
    // The previous shape may be destroyed by now, so the pointer is replaced before AddBody reads
    // its bounds.
    st.body->setCollisionShape(st.shape);
  }
  st.body->setWorldTransform(bodyPose);
  // Bullet derives a kinematic body's velocity from the gap between these two poses; setting both
  // keeps a rebuild from looking like motion.
  st.body->setInterpolationWorldTransform(bodyPose);
  // Needs the new world pose for the inertia tensor, and precedes ApplyGravity because Bullet
  // turns gravity into a force using the mass.
  ApplyMass(b);
  ApplyGravity(b);
  if (!b.isKinematic) {
    st.body->setLinearVelocity(linVel);
    st.body->setAngularVelocity(angVel);
  }
  st.lastPos = pos;
  st.lastRot = rot;
  st.lastPoseVersion = BodyState::kPoseNotRead;  // may be Bullet's pose, not the transform's
  AddBody(b);
  world.updateSingleAabb(st.body.get());

  // Riding triggers follow the new frame.
  for (Collider* t : st.triggers) {
    // Runs after the body has its new pose and comLocal, because BuildOwnObject places the trigger
    // from both.
    CaptureRelative(*t, b);
    t->state_->chain.Invalidate();
    t->state_->chain.Update(&t->GetTransform(), &b.GetTransform());
    BuildOwnObject(*t, st.slot);
  }
}

}  // namespace engine
