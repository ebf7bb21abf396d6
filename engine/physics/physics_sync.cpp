// A step's way in and out: bodies follow their transforms, collected forces go in, poses come out.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

// Bodies, their compounds, riding triggers and wheels follow their transforms and fields.
void PhysicsWorld::Impl::SyncBodies() {
  for (Rigidbody* b : bodies.Slots()) {
    if (!b) continue;
    BodyState& st = *b->state_;
    // Shapes of the compound children.
    bool rebuild = st.shapeDirty;
    for (Collider* c : st.children) {
      ColliderState& cs = *c->state_;
      if (cs.chain.Update(&c->GetTransform(), &b->GetTransform(), shortcuts.on)) rebuild = true;
      if (cs.kind == ColliderKind::Box) {
        const auto& box = static_cast<const BoxCollider&>(*c);
        if (!(box.Size() == cs.builtSize) || !(box.Center() == cs.builtCenter)) rebuild = true;
      }
    }
    if (rebuild) RebuildBody(*b);
    // Bullet files a body's group and mask when it is added, so switching between kinematic and
    // dynamic takes it out and adds it again.
    if (b->isKinematic != st.appliedKinematic) {
      RemoveBody(st);
      ApplyMass(*b);
      AddBody(*b);
    } else if (b->mass != st.appliedMass) {
      ApplyMass(*b);
    }
    if (b->useGravity != st.appliedGravity) ApplyGravity(*b);

    btRigidBody& rb = *st.body;
    const Transform& bt = b->GetTransform();
    Vec3 pos = st.lastPos;
    Quat rot = st.lastRot;
    bool moved = false;
    // An unchanged version means the transform still holds the pose PosesOut read back, so the
    // world pose need not be worked out.
    if (!shortcuts.on || bt.WorldVersion() != st.lastPoseVersion) {
      WorldPose(bt, pos, rot);
      // The comparison is exact, and lastPos and lastRot come from the transform rather than from
      // Bullet, so rounding in the write-back does not pass for a move.
      moved = !(pos == st.lastPos) || !(rot == st.lastRot);
    } else {
      ++shortcuts.uses.posesKept;
    }
    // A requested move wins over the transform, each half on its own: with only a position given,
    // the rotation still comes from the transform. Requests last for one step.
    if (st.hasMovePos) pos = st.movePos, moved = true;
    if (st.hasMoveRot) rot = st.moveRot.Normalized(), moved = true;
    st.hasMovePos = st.hasMoveRot = false;
    if (moved) {
      // Bullet places a body by its centre of mass. An unrotated object at (10, 0, 0) with its
      // centre at (0, 0.5, 0) goes in at (10, 0.5, 0); PosesOut multiplies by the inverse to get
      // back.
      btTransform pose = ToBt(pos, rot) * st.comLocal;
      rb.setWorldTransform(pose);
      // Kinematic: Bullet derives the velocity from the last pose; dynamic: a teleport.
      if (!b->isKinematic) rb.setInterpolationWorldTransform(pose);
      // Wheel rays search the broadphase in the pre-tick, ahead of the step's collision pass, so
      // the box has to be current already.
      world.updateSingleAabb(&rb);
      st.lastPos = pos;
      st.lastRot = rot;
      st.lastPoseVersion = BodyState::kPoseNotRead;
    }
    // Triggers riding on the body.
    for (Collider* t : st.triggers) {
      ColliderState& ts = *t->state_;
      Vec3 tp, tsc;
      Quat tq;
      bool chainMoved = ts.chain.Update(&t->GetTransform(), &b->GetTransform(), shortcuts.on);
      // Passing builtScale compares the scale with itself, so this cheap test sees only the
      // shape's own fields. The real scale is checked below, once the world pose has been read.
      if (chainMoved || ShapeFieldsChanged(*t, ts.builtScale)) {
        WorldPose(t->GetTransform(), tp, tq, &tsc);
        CaptureRelative(*t, *b);
        if (ShapeFieldsChanged(*t, tsc) || !ts.object) BuildOwnObject(*t, st.slot);
      }
      // Done for every trigger that has an object, even with an unchanged chain, because the body
      // itself may have moved in the last step.
      if (ts.object) ts.object->setWorldTransform(rb.getWorldTransform() * st.comLocal.inverse() * ts.relToObject);
    }
    // Wheels: where they sit on the body.
    for (WheelLink& link : st.wheels) {
      if (link.chain.Update(&link.wheel->GetTransform(), &b->GetTransform(), shortcuts.on)) {
        Vec3 bp, wp, ws;
        Quat bq, wq;
        WorldPose(b->GetTransform(), bp, bq);
        WorldPose(link.wheel->GetTransform(), wp, wq, &ws);
        Quat inv = bq.Inverse();
        // An offset along the body's axes with the body's scale left in. With an unrotated body at
        // (10, 0, 0) and a wheel at (11, 0, 2) it is (1, 0, 2).
        link.relPos = inv * (wp - bp);
        link.relRot = (inv * wq).Normalized();
        link.relScale = ws;
      }
    }
  }
}

void PhysicsWorld::Impl::PreTick(btDynamicsWorld* w, btScalar timeStep) {
  static_cast<Impl*>(w->getWorldUserInfo())->BeforeInternalStep(timeStep);
}

void PhysicsWorld::Impl::BeforeInternalStep(float step) {
  for (Rigidbody* b : bodies.Slots()) {
    if (!b || !b->state_->body) continue;
    BodyState& st = *b->state_;
    btRigidBody& rb = *st.body;
    if (!b->isKinematic) {
      // Collected forces, then drag.
      const btScalar invMass = rb.getInvMass();
      const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
      // Forces count by time and inverse mass, impulses by inverse mass alone, accelerations by
      // time alone, and deltaV as it is. With inverse mass 0.5 and a step of 0.02, a force of 10
      // adds 0.1 and an impulse of 10 adds 5.
      btVector3 v = rb.getLinearVelocity() + (st.impulse + st.force * step) * invMass + st.deltaV +
                    st.acceleration * step;
      btVector3 av = rb.getAngularVelocity() + invI * (st.angularImpulse + st.torque * step) + st.deltaW +
                     st.angularAcceleration * step;
      // Clamped so that strong drag stops a body instead of reversing it: drag 1 at step 0.02
      // keeps 0.98 of the speed, while drag 60 would give -0.2 and becomes 0.
      v *= std::max(0.0f, 1.0f - b->drag * step);
      av *= std::max(0.0f, 1.0f - b->angularDrag * step);
      rb.setLinearVelocity(v);
      rb.setAngularVelocity(av);
    }
    // Cleared for kinematic bodies as well, or their forces would pile up and all act once the
    // body turns dynamic.
    st.force = st.torque = st.impulse = st.angularImpulse = btVector3(0, 0, 0);
    st.acceleration = st.angularAcceleration = st.deltaV = st.deltaW = btVector3(0, 0, 0);
  }
  // A second loop, because a wheel can stand on another dynamic body: all bodies have their new
  // velocities before the first wheel is solved.
  for (Rigidbody* b : bodies.Slots())
    if (b && b->state_->body && !b->state_->wheels.empty()) wheelStepper.Step(*this, *b, step);
}

void PhysicsWorld::Impl::PosesOut() {
  for (Rigidbody* b : writeOrder) {
    BodyState& st = *b->state_;
    if (!st.body) continue;
    btTransform object = st.body->getWorldTransform() * st.comLocal.inverse();
    b->GetTransform().SetPositionAndRotation(FromBt(object.getOrigin()), FromBt(object.getRotation()));
  }
  // Read back once all are written: what the next step compares against.
  for (Rigidbody* b : writeOrder) {
    BodyState& st = *b->state_;
    const Transform& t = b->GetTransform();
    WorldPose(t, st.lastPos, st.lastRot);
    // A pose that is not equal to itself (NaN) must count as moved at every look, as it always did.
    const bool comparable = st.lastPos == st.lastPos && st.lastRot == st.lastRot;
    st.lastPoseVersion = comparable ? t.WorldVersion() : BodyState::kPoseNotRead;
  }
}

}  // namespace engine
