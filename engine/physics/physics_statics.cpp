// Colliders without a rigid body: static geometry and static triggers. Most never
// move, so a step looks at them only when a shape field was set or one of their
// transforms (watched) moved, and then only at those whose transform or fields changed.
#include "engine/physics/physics_world_impl.h"

#include "engine/physics/collider.h"
#include "engine/physics/shortcut_math.h"

namespace engine {

using StaticsTracker = PhysicsWorld::Impl::StaticsTracker;

void StaticsTracker::List(const SlotPool<Collider>& colliders) {
  entries_.clear();
  for (Collider* c : colliders.Slots()) {
    if (!c) continue;
    const bool isStatic = !c->state_->body;
    Watch(*c->state_, isStatic ? &c->GetTransform() : nullptr);
    if (!isStatic) continue;
    Entry& e = entries_.emplace_back();
    e.collider = c;
    e.state = c->state_.get();
    e.transform = &c->GetTransform();
  }
  touched_ = true;  // every new entry gets its full look
}

void StaticsTracker::Watch(ColliderState& st, Transform* transform) {
  if (st.watched == transform) return;
  if (st.watched) st.watched->Unwatch();
  st.watched = transform;
  if (transform) transform->Watch();
}

void StaticsTracker::Sync(Impl& impl) {
  const bool shortcuts = impl.shortcuts.on;
  const uint64_t moves = Transform::WatchedMoves();
  if (shortcuts && !touched_ && moves == movesSeen_) {
    ++impl.shortcuts.uses.staticsAsleep;
    return;
  }
  touched_ = false;
  movesSeen_ = moves;
  for (Entry& e : entries_) {
    Collider* c = e.collider;
    const uint64_t version = e.transform->WorldVersion();
    if (shortcuts && version == e.version && c->IsTrigger() == e.trigger &&
        (e.box ? SameBits(static_cast<const BoxCollider*>(c)->Center(), e.center) &&
                     SameBits(static_cast<const BoxCollider*>(c)->Size(), e.size)
               : static_cast<const MeshCollider*>(c)->meshVersion_ == e.meshVersion))
      continue;
    // Something may have changed: the full look, then what it saw.
    SyncOne(impl, e);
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

void StaticsTracker::SyncOne(Impl& impl, const Entry& e) {
  Collider* c = e.collider;
  ColliderState& st = *e.state;
  const uint64_t version = e.transform->WorldVersion();
  if (impl.shortcuts.on && version == st.syncedVersion && !Impl::ShapeFieldsChanged(*c, st.builtScale) && c->IsTrigger() == st.trigger) return;
  st.syncedVersion = version;
  Vec3 pos, scale;
  Quat rot;
  WorldPose(c->GetTransform(), pos, rot, &scale);
  if (Impl::ShapeFieldsChanged(*c, scale) || c->IsTrigger() != st.trigger) {
    st.trigger = c->IsTrigger();
    impl.BuildOwnObject(*c, -1);
    return;
  }
  if (!st.object) return;  // no usable shape (an empty or broken mesh)
  if (!(pos == st.lastPos) || !(rot == st.lastRot)) {
    st.object->setWorldTransform(Impl::ShapePose(*c, pos, rot, scale));
    impl.world.updateSingleAabb(st.object.get());
    Changed();
    st.lastPos = pos;
    st.lastRot = rot;
  }
}

}  // namespace engine
