// Contact and trigger pairs, compared with the step before, and delivered to the components.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <span>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include "engine/physics/box_overlap.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shortcut_math.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

const btBoxShape* BoxOf(const btCollisionShape* shape) {
  return shape->getShapeType() == BOX_SHAPE_PROXYTYPE ? static_cast<const btBoxShape*>(shape) : nullptr;
}

// A static trigger made of one box.
bool IsTriggerBox(const btCollisionObject& o) {
  return o.getUserIndex() == kKindStatic && !o.hasContactResponse() && BoxOf(o.getCollisionShape());
}

// A rigid body whose shape is a box or a compound of boxes.
bool IsBodyOfBoxes(const btCollisionObject& o) {
  if (o.getUserIndex() != kKindBody) return false;
  const btCollisionShape* shape = o.getCollisionShape();
  if (BoxOf(shape)) return true;
  if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
  const auto& compound = *static_cast<const btCompoundShape*>(shape);
  for (int i = 0; i < compound.getNumChildShapes(); ++i)
    if (!BoxOf(compound.getChildShape(i))) return false;
  return true;
}

// Far above rounding, far below what a step moves.
constexpr btScalar kSure = 1e-3f;
const btVector3 kSureBy(kSure, kSure, kSure);

// Bullet keeps a compound's algorithms per part to itself; a class of its family may read them.
struct CompoundParts : btCompoundCollisionAlgorithm {
  static const btAlignedObjectArray<btCollisionAlgorithm*>& Of(const btCompoundCollisionAlgorithm& a) {
    return a.*(&CompoundParts::m_childCollisionAlgorithms);
  }
  static int Revision(const btCompoundCollisionAlgorithm& a) { return a.*(&CompoundParts::m_compoundShapeRevision); }
};

}  // namespace

// A car rides on its wheels, so its body stays a few decimetres above the road,
// yet Bullet searches the road mesh's tree for every part of the body each step
// to find that out. The wheel step keeps the static triangles around the car:
// when none of the mesh's triangles meets any box Bullet would search, and the
// pair holds no contact point, Bullet would find nothing and change nothing.
bool PhysicsWorld::Impl::BodyClearOfMesh(const btCollisionObject& body, const btCollisionObject& mesh,
                                         btBroadphasePair& pair) {
  if (mesh.getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return false;
  const Rigidbody* owner = bodies.At(body.getUserIndex2());
  const NearbyStatics* nearby = owner ? owner->state_->nearbyStatics.get() : nullptr;
  if (!nearby || !nearby->Whole(Stamp())) return false;
  // Kept triangles are in world space, Bullet searches in the mesh's own.
  const btTransform& meshPose = mesh.getWorldTransform();
  if (!(meshPose.getBasis() == btMatrix3x3::getIdentity()) || !meshPose.getOrigin().isZero()) return false;
  const btCollisionShape* shape = body.getCollisionShape();
  const btCompoundShape* compound =
      shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE ? static_cast<const btCompoundShape*>(shape) : nullptr;
  constexpr int kMaxParts = 4;
  const int parts = compound ? compound->getNumChildShapes() : 1;
  if (parts > kMaxParts) return false;
  // Each part has met the mesh before (one manifold) and touches it no more, or has
  // not, and then its box must surely miss the mesh's (Bullet makes it no algorithm).
  const btAlignedObjectArray<btCollisionAlgorithm*>* partAlgorithms = nullptr;
  if (compound) {
    const auto& algorithm = *static_cast<const btCompoundCollisionAlgorithm*>(pair.m_algorithm);
    partAlgorithms = &CompoundParts::Of(algorithm);
    if (CompoundParts::Revision(algorithm) != compound->getUpdateRevision() || partAlgorithms->size() != parts)
      return false;
  }
  bool met[kMaxParts];
  bool allMet = true;
  for (int i = 0; i < parts; ++i) {
    btCollisionAlgorithm* algorithm = partAlgorithms ? (*partAlgorithms)[i] : pair.m_algorithm;
    met[i] = algorithm != nullptr;
    allMet = allMet && met[i];
    if (!met[i]) continue;
    manifoldScratch.resize(0);
    algorithm->getAllContactManifolds(manifoldScratch);
    if (manifoldScratch.size() != 1 || manifoldScratch[0]->getNumContacts() > 0) return false;
  }
  btVector3 meshMin, meshMax;
  mesh.getCollisionShape()->getAabb(meshPose, meshMin, meshMax);
  const btScalar margin = mesh.getCollisionShape()->getMargin();
  const btVector3 pad(margin, margin, margin);
  // The body's broadphase box of this step (padded by the contact threshold) holds
  // every part's box, so it screens the triangles; the parts' own boxes, which
  // Bullet searches with, are worked out only when needed.
  const btBroadphaseProxy& proxy = *body.getBroadphaseHandle();
  const btVector3 screenMin = proxy.m_aabbMin - pad, screenMax = proxy.m_aabbMax + pad;
  // A little inside the kept region, so no rounding of its edge matters.
  const btVector3 edge(0.01f, 0.01f, 0.01f);
  if (!BoxWithin(screenMin, screenMax, nearby->region.Min() + edge, nearby->region.Max() - edge)) return false;
  btVector3 lo[kMaxParts], hi[kMaxParts];
  bool partsKnown = false;
  auto knowParts = [&] {
    for (int i = 0; i < parts; ++i) {
      if (compound) {
        compound->getChildShape(i)->getAabb(body.getWorldTransform() * compound->getChildTransform(i), lo[i], hi[i]);
      } else {
        shape->getAabb(body.getWorldTransform(), lo[i], hi[i]);
      }
    }
    partsKnown = true;
  };
  // A part whose box leaves the mesh's box loses its algorithm in Bullet's pass.
  if (!allMet || !BoxWithin(proxy.m_aabbMin, proxy.m_aabbMax, meshMin, meshMax)) {
    knowParts();
    for (int i = 0; i < parts; ++i) {
      const bool reaches = met[i] ? BoxesMeet(lo[i], hi[i], meshMin, meshMax)
                                  : BoxesMeet(lo[i] - kSureBy, hi[i] + kSureBy, meshMin, meshMax);
      if (reaches != met[i]) return false;
    }
  }
  for (int t = 0; t < nearby->count; ++t) {
    if (!BoxesMeet(nearby->boxMin[t], nearby->boxMax[t], screenMin, screenMax) || nearby->triangles[t].object != &mesh) continue;
    if (!partsKnown) knowParts();
    for (int i = 0; i < parts; ++i)
      if (met[i] && BoxesMeet(nearby->boxMin[t], nearby->boxMax[t], lo[i] - pad, hi[i] + pad)) return false;
  }
  return true;
}

// A car passing a wall or a kerb: while their broadphase boxes meet, Bullet runs a
// box-box test for every part whose box meets the static box, to find the car
// still clear of it. It finds nothing and changes nothing when each part either
// has met the box before (its algorithm holds no point), its box surely stays in
// the static box's and a face of the two boxes surely parts them; or has not,
// and its box surely misses the static box's (no algorithm is made).
bool PhysicsWorld::Impl::PartsClearOfBox(const btCollisionObject& body, const btCollisionObject& other,
                                         btBroadphasePair& pair) {
  const btBoxShape* box = BoxOf(other.getCollisionShape());
  const btCollisionShape* shape = body.getCollisionShape();
  if (!box || shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
  const auto& compound = *static_cast<const btCompoundShape*>(shape);
  // Without its own tree of parts, Bullet screens each part by its box alone.
  if (compound.getDynamicAabbTree()) return false;
  const auto& algorithm = *static_cast<const btCompoundCollisionAlgorithm*>(pair.m_algorithm);
  const auto& parts = CompoundParts::Of(algorithm);
  const int count = compound.getNumChildShapes();
  if (CompoundParts::Revision(algorithm) != compound.getUpdateRevision() || parts.size() != count) return false;
  btVector3 boxMin, boxMax;
  box->getAabb(other.getWorldTransform(), boxMin, boxMax);
  for (int i = 0; i < count; ++i) {
    const btCollisionShape* part = compound.getChildShape(i);
    const btBoxShape* partBox = BoxOf(part);
    if (!partBox) return false;
    const btTransform pose = body.getWorldTransform() * compound.getChildTransform(i);
    btVector3 lo, hi;
    part->getAabb(pose, lo, hi);
    if (!parts[i]) {
      if (BoxesMeet(lo - kSureBy, hi + kSureBy, boxMin, boxMax)) return false;
      continue;
    }
    if (!BoxesMeet(lo + kSureBy, hi - kSureBy, boxMin, boxMax)) return false;
    manifoldScratch.resize(0);
    parts[i]->getAllContactManifolds(manifoldScratch);
    for (int m = 0; m < manifoldScratch.size(); ++m)
      if (manifoldScratch[m]->getNumContacts() > 0) return false;
    if (!BoxesApartByFace(pose, partBox->getHalfExtentsWithMargin(), other.getWorldTransform(),
                          box->getHalfExtentsWithMargin(), kSure))
      return false;
  }
  return true;
}

// A trigger only needs to know that something is inside it, not where and how
// deep: for a trigger box and a body of boxes an overlap test of the boxes says
// so for a fraction of the cost of Bullet's box contacts (cars cross a
// checkpoint gate for many steps). Every other pair goes Bullet's way.
void PhysicsWorld::Impl::NearPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  Impl& impl = *static_cast<WorldDispatcher&>(dispatcher).impl;
  if (pair.m_algorithm && impl.shortcuts) {
    const btCollisionObject* body = o0->getUserIndex() == kKindBody ? o0 : o1->getUserIndex() == kKindBody ? o1 : nullptr;
    const btCollisionObject* other = body == o0 ? o1 : o0;
    if (body && other->getUserIndex() == kKindStatic &&
        (impl.BodyClearOfMesh(*body, *other, pair) || impl.PartsClearOfBox(*body, *other, pair))) {
      ++impl.uses.pairsClear;
      return;
    }
  }
  const btCollisionObject* trigger = nullptr;
  const btCollisionObject* body = nullptr;
  if (IsTriggerBox(*o0) && IsBodyOfBoxes(*o1)) trigger = o0, body = o1;
  else if (IsTriggerBox(*o1) && IsBodyOfBoxes(*o0)) trigger = o1, body = o0;
  if (!trigger || pair.m_algorithm) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  if (!dispatcher.needsCollision(o0, o1)) return;
  const btBoxShape& gate = *BoxOf(trigger->getCollisionShape());
  // The body's broadphase box holds all its parts: a wide gate's box meets it for
  // many steps before and after a part is in the gate.
  const btBroadphaseProxy& proxy = *body->getBroadphaseHandle();
  if (BoxApartFromAabb(trigger->getWorldTransform(), gate.getHalfExtentsWithMargin(), proxy.m_aabbMin, proxy.m_aabbMax,
                       0.01f))
    return;
  const btCollisionShape* shape = body->getCollisionShape();
  if (const btBoxShape* box = BoxOf(shape)) {
    if (BoxesOverlap(trigger->getWorldTransform(), gate.getHalfExtentsWithMargin(), body->getWorldTransform(),
                     box->getHalfExtentsWithMargin()))
      impl.triggerOverlaps.push_back({trigger, body, 0});
    return;
  }
  const auto& compound = *static_cast<const btCompoundShape*>(shape);
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    const btBoxShape& part = *BoxOf(compound.getChildShape(i));
    if (BoxesOverlap(trigger->getWorldTransform(), gate.getHalfExtentsWithMargin(),
                     body->getWorldTransform() * compound.getChildTransform(i), part.getHalfExtentsWithMargin()))
      impl.triggerOverlaps.push_back({trigger, body, i});
  }
}

void PhysicsWorld::Impl::AddTouch(Collider* c0, Collider* c1, const ContactPoint& point) {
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
  touches.push_back(t);
}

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
      ContactPoint point;
      // Bullet's normal points from body 1 toward body 0.
      point.normal = FromBt(pt.m_normalWorldOnB);
      point.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      point.separation = pt.getDistance();
      AddTouch(ColliderOf(o0, pt.m_index0), ColliderOf(o1, pt.m_index1), point);
    }
  }
  // Triggers carry no points.
  for (const TriggerOverlap& o : triggerOverlaps) AddTouch(ColliderOf(o.trigger, -1), ColliderOf(o.body, o.child), {});
  triggerOverlaps.clear();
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
  if (body && &body->GetSceneObject() != &own) each(body->GetSceneObject());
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
      col.sceneObject = &other.GetSceneObject();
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
