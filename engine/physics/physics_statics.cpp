// Colliders without a rigid body: static geometry and static triggers. Most never
// move, so each step looks only at those whose transform or fields changed.
#include "engine/physics/physics_world_impl.h"

#include "engine/physics/collider.h"

#include <cstring>

namespace engine {

namespace {

bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

}  // namespace

void PhysicsWorld::Impl::ListStatics() {
  statics.clear();
  for (Collider* c : colliders.Slots())
    if (c && !c->state_->body) {
      StaticEntry& e = statics.emplace_back();
      e.collider = c;
      e.state = c->state_.get();
      e.transform = &c->GetTransform();
    }
}

void PhysicsWorld::Impl::SyncStatics() {
  for (StaticEntry& e : statics) {
    Collider* c = e.collider;
    const uint64_t version = e.transform->WorldVersion();
    if (version == e.version && c->isTrigger == e.trigger &&
        (e.box ? SameBits(static_cast<const BoxCollider*>(c)->center, e.center) &&
                     SameBits(static_cast<const BoxCollider*>(c)->size, e.size)
               : static_cast<const MeshCollider*>(c)->meshVersion_ == e.meshVersion))
      continue;
    // Something may have changed: the full look, then what it saw.
    SyncStatic(e);
    e.version = version;
    e.trigger = c->isTrigger;
    e.box = e.state->kind == ColliderKind::Box;
    if (e.box) {
      e.center = static_cast<const BoxCollider*>(c)->center;
      e.size = static_cast<const BoxCollider*>(c)->size;
    } else {
      e.meshVersion = static_cast<const MeshCollider*>(c)->meshVersion_;
    }
  }
}

void PhysicsWorld::Impl::SyncStatic(const StaticEntry& e) {
  Collider* c = e.collider;
  ColliderState& st = *e.state;
  const uint64_t version = e.transform->WorldVersion();
  if (version == st.syncedVersion && !ShapeFieldsChanged(*c, st.builtScale) && c->isTrigger == st.trigger) return;
  st.syncedVersion = version;
  Vec3 pos, scale;
  Quat rot;
  WorldPose(c->GetTransform(), pos, rot, &scale);
  if (ShapeFieldsChanged(*c, scale) || c->isTrigger != st.trigger) {
    st.trigger = c->isTrigger;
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
