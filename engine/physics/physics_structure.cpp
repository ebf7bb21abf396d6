// Which collider and wheel belongs to which body, rebuilt when something was added, removed or re-parented.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

// Sorts colliders and wheels under their bodies again once something has marked the world dirty.
// Each collider ends up as a solid part of its body's compound, as a trigger with its own Bullet
// object riding on a body, or as a static one. Only then are bodies rebuilt, because a rebuild
// needs the finished child lists. The static list, the order for writing poses and the wheel links
// follow from the same grouping.
void PhysicsWorld::Impl::Flush() {
  if (!dirty) return;
  dirty = false;
  std::vector<std::vector<Collider*>> oldChildren(bodies.Slots().size());
  for (size_t i = 0; i < bodies.Slots().size(); ++i)
    if (bodies.At(i)) {
      // The old list is kept for the comparison below. A moved-from vector has unspecified
      // contents, hence the clear.
      oldChildren[i] = std::move(bodies.At(i)->state_->children);
      bodies.At(i)->state_->children.clear();
      bodies.At(i)->state_->triggers.clear();
      bodies.At(i)->state_->wheels.clear();
    }
  for (Collider* c : colliders.Slots()) {
    if (!c) continue;
    ColliderState& st = *c->state_;
    // A mesh collider is treated as static even when it sits below a rigid body.
    Rigidbody* body = st.kind == ColliderKind::Mesh ? nullptr : FindAttachedBody(c->GetTransform());
    bool trigger = c->IsTrigger();
    bool wasOwn = st.object != nullptr;
    bool own = body == nullptr || trigger;
    bool changed = body != st.body || trigger != st.trigger;
    if (changed && st.body && !st.trigger && bodies.At(st.body->state_->slot) == st.body)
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
  for (size_t i = 0; i < bodies.Slots().size(); ++i) {
    Rigidbody* b = bodies.At(i);
    if (!b) continue;
    BodyState& st = *b->state_;
    // The comparison covers order too, since ColliderOf reads a compound's part index as a
    // position in children.
    if (st.shapeDirty || !st.body || oldChildren[i] != st.children) RebuildBody(*b);
  }
  statics.List(colliders);
  writeOrder.clear();
  for (Rigidbody* b : bodies.Slots())
    if (b) writeOrder.push_back(b);
  // Counts transform ancestors: 0 for a root, 2 for a grandchild. The stable sort keeps slot order
  // among equals.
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

}  // namespace engine
