// The physics world: registration of bodies, colliders and wheels, and the step
// (ray casts in physics_rays.cpp). What happens inside a step lives in the files
// physics_world_impl.h lists.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/scene_object.h"

namespace engine {

// Owns the Bullet world and keeps its objects in line with the registered bodies, colliders and
// wheels. Registering mostly records a slot and marks the structure dirty; the Bullet objects are
// made in the next step, which regroups, brings transforms in, simulates, writes poses out and
// then delivers events. Unregistering works at once instead, since Bullet and the lists hold plain
// pointers to things that may be about to go. Bullet objects carry slots in their user indices,
// and ColliderOf turns these back into colliders.
PhysicsWorld::Impl::Impl() {
  world.setGravity(gravity);
  world.setForceUpdateAllAabbs(false);
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // The last argument asks for the call before each internal step. The Impl pointer becomes the
  // world's user info, which PreTick casts back, so nothing else may replace it.
  world.setInternalTickCallback(&Impl::PreTick, this, true);
  dispatcher.setNearCallback(&PairShortcuts::NearPair);
}

Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* object, int index) const {
  switch (object->getUserIndex()) {
    case kKindStatic:
    case kKindBodyTrigger: {
      return colliders.At(object->getUserIndex3());
    }
    case kKindBody: {
      const Rigidbody* body = bodies.At(object->getUserIndex2());
      if (!body) return nullptr;
      const BodyState& st = *body->state_;
      if (st.children.empty()) return nullptr;
      // In a compound, part i is children[i], and an index out of range gives null. Without a
      // compound the body's shape stands for its first child and the index is ignored.
      if (st.shape == st.compound.get()) {
        return index >= 0 && index < static_cast<int>(st.children.size()) ? st.children[index] : nullptr;
      }
      return st.children[0];
    }
    default: return nullptr;
  }
}

void PhysicsWorld::Impl::Step(float step) {
  dt = step;
  // A trigger flag flipped by code moves the collider in or out of its body's
  // compound (static colliders pick theirs up in StaticsTracker::Sync).
  for (Rigidbody* b : bodies.Slots()) {
    if (!b) continue;
    for (Collider* c : b->state_->children) dirty |= c->IsTrigger() != c->state_->trigger;
    for (Collider* c : b->state_->triggers) dirty |= c->IsTrigger() != c->state_->trigger;
  }
  Flush();
  SyncBodies();
  statics.Sync(*this);
  // With zero substeps Bullet makes a single internal step of exactly this length, so the
  // collected forces are used once per call.
  world.stepSimulation(step, 0);
  PosesOut();
  // Events come after PosesOut, so handlers see the transforms of the finished step.
  events.Collect(*this);
  events.Deliver(colliders);
}

// --- PhysicsWorld ---------------------------------------------------------

SceneObject* RaycastHit::GetSceneObject() const { return collider ? &collider->GetSceneObject() : nullptr; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Components may outlive the world: leave them nothing to reach back into.
  for (Rigidbody* b : impl_->bodies.Slots())
    if (b) Unregister(*b);
  // Bodies went first and cleared their colliders' body pointers, so no compound is rebuilt for
  // each collider removed here.
  for (Collider* c : impl_->colliders.Slots())
    if (c) Unregister(*c);
  while (!impl_->wheels.empty()) Unregister(*impl_->wheels.back());
}

void PhysicsWorld::OnPhysicsStep(float fixedDelta) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(fixedDelta > 0.0f)) return;
  impl_->Step(fixedDelta);
}

Vec3 PhysicsWorld::Gravity() const { return FromBt(impl_->gravity); }

void PhysicsWorld::SetGravity(Vec3 gravity) {
  impl_->gravity = engine::ToBt(gravity);
  impl_->world.setGravity(impl_->gravity);
  // SyncBodies only notices a changed useGravity flag, not a changed vector, so the new value has
  // to be pushed to existing bodies here.
  for (Rigidbody* b : impl_->bodies.Slots())
    if (b && b->state_->body) impl_->ApplyGravity(*b);
}

void PhysicsWorld::SetShortcuts(bool on) {
  Impl& im = *impl_;
  im.shortcuts.on = on;
  im.broadphase.KeepLeaves(on);
  im.world.SkipWork(on);
  // What the shortcuts kept was not kept while they were off.
  im.statics.Changed();
  im.statics.FieldSet();
}

bool PhysicsWorld::Shortcuts() const { return impl_->shortcuts.on; }

PhysicsWorld::ShortcutUses PhysicsWorld::Uses() const {
  ShortcutUses uses = impl_->shortcuts.uses;
  uses.keptLeaves = impl_->broadphase.KeptWalks();
  return uses;
}

int PhysicsWorld::BodyCount() const {
  return impl_->bodies.Count();
}

// Counts triggers without a body too, and a newly registered collider until the next Flush finds
// its body.
int PhysicsWorld::StaticColliderCount() const {
  int n = 0;
  for (Collider* c : impl_->colliders.Slots())
    if (c && !c->state_->body) ++n;
  return n;
}

int PhysicsWorld::WheelCount() const { return static_cast<int>(impl_->wheels.size()); }

btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() { return impl_->world; }

void PhysicsWorld::MarkDirty() { impl_->dirty = true; }

// A changed field needs no regrouping, only a fresh look at the statics; SyncBodies compares the
// fields of colliders on bodies by itself.
void PhysicsWorld::ColliderFieldSet() { impl_->statics.FieldSet(); }

void PhysicsWorld::Register(Rigidbody& body) {
  BodyState& st = *body.state_;
  if (st.registered) return;
  st.slot = impl_->bodies.Add(&body).slot;
  st.registered = true;
  // No Bullet body exists yet. This flag and the dirty mark make the next Flush build it, when its
  // colliders are known.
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
  // Must come before the resets below, since the Bullet world holds a plain pointer to the body.
  im.RemoveBody(st);
  for (Collider* c : st.triggers) im.RemoveOwnObject(*c->state_);
  // The colliders stay registered. With no body and no object of their own, the next Flush places
  // them afresh, under another body or as statics.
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
  im.bodies.Remove(st.slot);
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
  // Anything that is not a MeshCollider counts as a box, and later code casts by this kind without
  // checking, so a further collider type needs a kind of its own.
  st.kind = dynamic_cast<MeshCollider*>(&collider) ? ColliderKind::Mesh : ColliderKind::Box;
  const SlotPool<Collider>::Entry entry = impl_->colliders.Add(&collider);
  st.slot = entry.slot;
  st.serial = entry.generation;
  st.registered = true;
  st.body = nullptr;
  st.trigger = collider.IsTrigger();
  st.chain.Invalidate();
  collider.world_ = this;
  impl_->dirty = true;
}

void PhysicsWorld::Unregister(Collider& collider) {
  ColliderState& st = *collider.state_;
  if (!st.registered) return;
  Impl& im = *impl_;
  im.RemoveOwnObject(st);
  Impl::StaticsTracker::Watch(st, nullptr);
  if (Rigidbody* body = st.body) {
    BodyState& bs = *body->state_;
    auto drop = [&](std::vector<Collider*>& list) {
      list.erase(std::remove(list.begin(), list.end(), &collider), list.end());
    };
    // Looked up before the lists change: only a solid child is part of the compound, so losing a
    // trigger needs no rebuild.
    bool wasChild = std::find(bs.children.begin(), bs.children.end(), &collider) != bs.children.end();
    drop(bs.triggers);
    if (wasChild) {
      drop(bs.children);
      // The compound must not keep the shape that is about to go.
      im.RebuildBody(*body);
    }
  }
  // Freed only now that neither an own object nor the compound uses the shape. The shape goes
  // before the mesh data it reads.
  st.shape.reset();
  st.meshArray.reset();
  st.body = nullptr;
  st.childIndex = -1;
  im.colliders.Remove(st.slot);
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
  // The last wheel fills the gap: removing A from [A, B, C] leaves [C, B], with C's index now 0.
  // If the wheel is itself the last, the assignments change nothing and its index is reset below.
  list[i] = list.back();
  list[i]->worldIndex_ = i;
  list.pop_back();
  if (Rigidbody* body = wheel.body_) {
    // The link goes at once rather than at the next Flush, as it holds a plain pointer to the
    // wheel.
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
