// Colliders without a rigid body: static geometry and static triggers. Most never
// move, so each step looks only at those whose transform or fields changed.
#include "engine/physics/physics_world_impl.h"

#include "engine/physics/collider.h"

namespace engine {

void PhysicsWorld::Impl::ListStatics() {
  statics.clear();
  for (Collider* c : colliders.Slots())
    if (c && !c->state_->body) statics.push_back({c, c->state_.get(), &c->GetTransform()});
}

void PhysicsWorld::Impl::SyncStatics() {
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
      ++staticsVersion;
      st.lastPos = pos;
      st.lastRot = rot;
    }
  }
}

}  // namespace engine
