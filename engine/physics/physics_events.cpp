// Contact and trigger pairs, compared with the step before, and delivered to the components.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <span>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace engine {

using EventCollector = PhysicsWorld::Impl::EventCollector;

EventCollector::EventCollector() {
  // Room for a few dozen cars, each with a sensor overlapping walls, gates and
  // other cars, so the lists do not grow during a race.
  triggerOverlaps_.reserve(512);
  // One entry per contact point, where the key lists hold one per pair. contactPool_ stores each
  // point twice, once for each side, so 2048 matches 1024 touches.
  touches_.reserve(1024);
  prevContacts_.reserve(512);
  curContacts_.reserve(512);
  prevTriggers_.reserve(512);
  curTriggers_.reserve(512);
  events_.reserve(512);
  contactPool_.reserve(2048);
}

// Puts the collider with the lower serial first, so a pair gets one key whichever way round it is
// reported: serials 7 and 3 give 3 in the high half and 7 in the low. Drops null colliders and a
// collider touching itself.
void EventCollector::AddTouch(Collider* c0, Collider* c1, const ContactPoint& point) {
  if (!c0 || !c1 || c0 == c1) return;
  bool swap = c1->state_->serial < c0->state_->serial;
  Collider* a = swap ? c1 : c0;
  Collider* b = swap ? c0 : c1;
  Touch t;
  t.key = (uint64_t(a->state_->serial) << 32) | b->state_->serial;
  t.slotA = a->state_->slot;
  t.slotB = b->state_->slot;
  t.point = point;
  // The point's normal is seen from c0.
  if (swap) t.point.normal = -t.point.normal;
  t.point.thisCollider = a;
  t.point.otherCollider = b;
  touches_.push_back(t);
}

// Turns this step's touches into events: sorting by key brings a pair's points together, and each
// run of equal keys becomes at most one event. It must run after the trigger overlaps are added
// and before Deliver, which reads events_ and contactPool_. A pair that has ended only drops out
// of the key lists; no event is made for it.
void EventCollector::Collect(Impl& impl) {
  touches_.clear();
  btCollisionDispatcher& dispatcher = impl.dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet also keeps points whose surfaces are still apart; those are no touch.
      if (pt.getDistance() > 0) continue;
      ContactPoint point;
      // Bullet's normal points from body 1 toward body 0.
      point.normal = FromBt(pt.m_normalWorldOnB);
      point.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      point.separation = pt.getDistance();
      AddTouch(impl.ColliderOf(o0, pt.m_index0), impl.ColliderOf(o1, pt.m_index1), point);
    }
  }
  // Triggers carry no points.
  for (const TriggerOverlap& o : triggerOverlaps_) AddTouch(impl.ColliderOf(o.trigger, -1), impl.ColliderOf(o.body, o.child), {});
  triggerOverlaps_.clear();
  std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });

  events_.clear();
  contactPool_.clear();
  curContacts_.clear();
  curTriggers_.clear();
  for (size_t i = 0; i < touches_.size();) {
    size_t j = i;
    while (j < touches_.size() && touches_[j].key == touches_[i].key) ++j;
    const Touch& t = touches_[i];
    Collider* a = impl.colliders.At(t.slotA);
    Collider* b = impl.colliders.At(t.slotB);
    Event e;
    e.slotA = t.slotA;
    e.slotB = t.slotB;
    e.serialA = a->state_->serial;
    e.serialB = b->state_->serial;
    e.trigger = a->state_->trigger || b->state_->trigger;
    if (e.trigger) {
      curTriggers_.push_back(t.key);
      // The key lists are filled in the order of the sorted touches, as binary_search needs. Later
      // steps of the same overlap make no event.
      e.enter = !std::binary_search(prevTriggers_.begin(), prevTriggers_.end(), t.key);
      e.first = e.count = 0;
      if (e.enter) events_.push_back(e);
    } else {
      curContacts_.push_back(t.key);
      e.enter = !std::binary_search(prevContacts_.begin(), prevContacts_.end(), t.key);
      // Two runs of count points lie back to back, a's view and then b's with normals flipped:
      // first 10 and count 3 give 10 to 12 for a and 13 to 15 for b.
      e.first = static_cast<int>(contactPool_.size());
      e.count = static_cast<int>(j - i);
      for (size_t k = i; k < j; ++k) contactPool_.push_back(touches_[k].point);
      for (size_t k = i; k < j; ++k) {
        ContactPoint p = touches_[k].point;
        p.normal = -p.normal;
        std::swap(p.thisCollider, p.otherCollider);
        contactPool_.push_back(p);
      }
      events_.push_back(e);
    }
    i = j;
  }
  // This step's keys become the ones the next Collect compares with; swapping keeps the room of
  // both buffers.
  std::swap(prevContacts_, curContacts_);
  std::swap(prevTriggers_, curTriggers_);
}

template <class Fn>
void EventCollector::DeliverTo(Collider& to, Fn&& fn) {
  SceneObject& own = to.GetSceneObject();
  auto each = [&](SceneObject& object) {
    const auto& comps = object.Components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (c->IsEnabledInScene()) fn(*c);
    }
  };
  each(own);
  Rigidbody* body = to.state_->body;
  // A collider on a child object also reports to its body's object, but one on the body's own
  // object must not report twice.
  if (body && &body->GetSceneObject() != &own) each(body->GetSceneObject());
}

void EventCollector::Deliver(const SlotPool<Collider>& colliders) {
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event e = events_[i];
    // An earlier handler may have removed a collider, so both are looked up again by slot and
    // serial, here and before each call below.
    Collider* a = colliders.Live(e.slotA, e.serialA);
    Collider* b = colliders.Live(e.slotB, e.serialB);
    if (!a || !b) continue;
    if (e.trigger) {
      DeliverTo(*a, [&](Component& c) {
        if (Collider* other = colliders.Live(e.slotB, e.serialB)) c.OnTriggerEnter(*other);
      });
      a = colliders.Live(e.slotA, e.serialA);
      b = colliders.Live(e.slotB, e.serialB);
      if (!a || !b) continue;
      DeliverTo(*b, [&](Component& c) {
        if (Collider* other = colliders.Live(e.slotA, e.serialA)) c.OnTriggerEnter(*other);
      });
      continue;
    }
    auto send = [&](Collider& self, Collider& other, int first) {
      Collision col;
      col.collider = &other;
      col.rigidbody = other.state_->body;
      col.sceneObject = &other.GetSceneObject();
      // This views contactPool_ directly, so it holds only until the next Collect; a handler that
      // wants the points later must copy them.
      col.contacts = std::span<const ContactPoint>(contactPool_.data() + first, static_cast<size_t>(e.count));
      DeliverTo(self, [&](Component& c) {
        if (!colliders.Live(e.slotA, e.serialA) || !colliders.Live(e.slotB, e.serialB)) return;
        if (e.enter)
          c.OnCollisionEnter(col);
        else
          c.OnCollisionStay(col);
      });
    };
    send(*a, *b, e.first);
    a = colliders.Live(e.slotA, e.serialA);
    b = colliders.Live(e.slotB, e.serialB);
    if (a && b) send(*b, *a, e.first + e.count);
  }
}
}  // namespace engine
