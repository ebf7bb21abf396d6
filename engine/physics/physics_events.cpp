// Contact and trigger pairs, compared with the step before, and delivered to the components.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <span>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine {

void PhysicsWorld::Impl::CollectEvents() {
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
    Collider* a = colliders.At(t.slotA);
    Collider* b = colliders.At(t.slotB);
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
void PhysicsWorld::Impl::Deliver(Collider& to, Fn&& fn) {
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

void PhysicsWorld::Impl::DeliverEvents() {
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
}  // namespace engine
