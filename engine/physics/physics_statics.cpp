// Colliders without a rigid body: static geometry and static triggers. Most never
// move, so a step looks at them only when a shape field was set or one of their
// transforms (watched) moved, and then only at those whose transform or fields changed.
#include "engine/physics/physics_world_impl.h"

#include "engine/physics/collider.h"
#include "engine/physics/shortcut_math.h"

namespace engine {

void PhysicsWorld::Impl::ListStatics() {
  statics.clear();
  for (Collider* c : colliders.Slots()) {
    if (!c) continue;
    const bool isStatic = !c->state_->body;
    Watch(*c->state_, isStatic ? &c->GetTransform() : nullptr);
    if (!isStatic) continue;
    StaticEntry& e = statics.emplace_back();
    e.collider = c;
    e.state = c->state_.get();
    e.transform = &c->GetTransform();
  }
  staticsTouched = true;  // every new entry gets its full look
}

void PhysicsWorld::Impl::Watch(ColliderState& st, Transform* transform) {
  if (st.watched == transform) return;
  if (st.watched) st.watched->Unwatch();
  st.watched = transform;
  if (transform) transform->Watch();
}

void PhysicsWorld::Impl::SyncStatics() {
  const uint64_t moves = Transform::WatchedMoves();
  if (shortcuts && !staticsTouched && moves == staticsMovesSeen) {
    ++uses.staticsAsleep;
    return;
  }
  staticsTouched = false;
  staticsMovesSeen = moves;
  for (StaticEntry& e : statics) {
    Collider* c = e.collider;
    const uint64_t version = e.transform->WorldVersion();
    if (shortcuts && version == e.version && c->IsTrigger() == e.trigger &&
        (e.box ? SameBits(static_cast<const BoxCollider*>(c)->Center(), e.center) &&
                     SameBits(static_cast<const BoxCollider*>(c)->Size(), e.size)
               : static_cast<const MeshCollider*>(c)->meshVersion_ == e.meshVersion))
      continue;
    // Something may have changed: the full look, then what it saw.
    SyncStatic(e);
    e.version = version;
    e.trigger = c->IsTrigger();
    e.box = e.state->kind == ColliderKind::Box;
    if (e.box) {
      e.center = static_cast<const BoxCollider*>(c)->Center();
      e.size = static_cast<const BoxCollider*>(c)->Size();
    } else {
      e.meshVersion = static_cast<const MeshCollider*>(c)->meshVersion_;
    }
  }
}

void PhysicsWorld::Impl::SyncStatic(const StaticEntry& e) {
  Collider* c = e.collider;
  ColliderState& st = *e.state;
  const uint64_t version = e.transform->WorldVersion();
  if (shortcuts && version == st.syncedVersion && !ShapeFieldsChanged(*c, st.builtScale) && c->IsTrigger() == st.trigger) return;
  st.syncedVersion = version;
  Vec3 pos, scale;
  Quat rot;
  WorldPose(c->GetTransform(), pos, rot, &scale);
  if (ShapeFieldsChanged(*c, scale) || c->IsTrigger() != st.trigger) {
    st.trigger = c->IsTrigger();
    BuildOwnObject(*c, -1);
    return;
  }
  if (!st.object) return;  // no usable shape (an empty or broken mesh)
  if (!(pos == st.lastPos) || !(rot == st.lastRot)) {
    st.object->setWorldTransform(ShapePose(*c, pos, rot, scale));
    world.updateSingleAabb(st.object.get());
    ++staticsVersion;
    st.lastPos = pos;
    st.lastRot = rot;
  }
}

}  // namespace engine
