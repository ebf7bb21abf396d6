// Pairs answered without Bullet's narrow tests where those would find nothing new:
// a car body over a road mesh or beside a static box, trigger boxes against bodies of boxes.
#include "engine/physics/physics_world_impl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include "engine/physics/box_overlap.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shortcut_math.h"

namespace engine {

using PairShortcuts = PhysicsWorld::Impl::PairShortcuts;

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
// to find that out. The body's wheel step has gathered the static triangles near
// it (NearbyStatics): when none of the mesh's triangles meets any box Bullet would
// search, and the pair holds no contact point, Bullet would find nothing and change nothing.
bool PairShortcuts::BodyClearOfMesh(const btCollisionObject& body, const btCollisionObject& mesh,
                                    btBroadphasePair& pair) {
  if (mesh.getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return false;
  const Rigidbody* owner = impl_.bodies.At(body.getUserIndex2());
  const NearbyStatics* nearby = owner ? owner->state_->nearbyStatics.get() : nullptr;
  if (!nearby || !nearby->Whole(impl_.Stamp())) return false;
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
    manifolds_.resize(0);
    algorithm->getAllContactManifolds(manifolds_);
    if (manifolds_.size() != 1 || manifolds_[0]->getNumContacts() > 0) return false;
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
bool PairShortcuts::PartsClearOfBox(const btCollisionObject& body, const btCollisionObject& other,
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
    manifolds_.resize(0);
    parts[i]->getAllContactManifolds(manifolds_);
    for (int m = 0; m < manifolds_.size(); ++m)
      if (manifolds_[m]->getNumContacts() > 0) return false;
    if (!BoxesApartByFace(pose, partBox->getHalfExtentsWithMargin(), other.getWorldTransform(),
                          box->getHalfExtentsWithMargin(), kSure))
      return false;
  }
  return true;
}

// A trigger only needs to know that something is inside it, not where and how
// deep: for a trigger box and a body of boxes an overlap test of the boxes says
// so for a fraction of the cost of Bullet's box contacts (cars cross a
// checkpoint gate for many steps). False: not such a pair, Bullet's way then.
bool PairShortcuts::TriggerBoxOverlaps(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const btCollisionObject* trigger = nullptr;
  const btCollisionObject* body = nullptr;
  if (IsTriggerBox(*o0) && IsBodyOfBoxes(*o1)) trigger = o0, body = o1;
  else if (IsTriggerBox(*o1) && IsBodyOfBoxes(*o0)) trigger = o1, body = o0;
  if (!trigger || pair.m_algorithm) return false;
  if (!dispatcher.needsCollision(o0, o1)) return true;
  const btBoxShape& gate = *BoxOf(trigger->getCollisionShape());
  // The body's broadphase box holds all its parts: a wide gate's box meets it for
  // many steps before and after a part is in the gate.
  const btBroadphaseProxy& proxy = *body->getBroadphaseHandle();
  if (BoxApartFromAabb(trigger->getWorldTransform(), gate.getHalfExtentsWithMargin(), proxy.m_aabbMin, proxy.m_aabbMax,
                       0.01f))
    return true;
  const btCollisionShape* shape = body->getCollisionShape();
  if (const btBoxShape* box = BoxOf(shape)) {
    if (BoxesOverlap(trigger->getWorldTransform(), gate.getHalfExtentsWithMargin(), body->getWorldTransform(),
                     box->getHalfExtentsWithMargin()))
      impl_.events.AddTriggerOverlap(trigger, body, 0);
    return true;
  }
  const auto& compound = *static_cast<const btCompoundShape*>(shape);
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    const btBoxShape& part = *BoxOf(compound.getChildShape(i));
    if (BoxesOverlap(trigger->getWorldTransform(), gate.getHalfExtentsWithMargin(),
                     body->getWorldTransform() * compound.getChildTransform(i), part.getHalfExtentsWithMargin()))
      impl_.events.AddTriggerOverlap(trigger, body, i);
  }
  return true;
}

void PairShortcuts::NearPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  PairShortcuts& self = *static_cast<Impl::Dispatcher&>(dispatcher).pairs;
  if (pair.m_algorithm && self.impl_.shortcuts.on) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionObject* body = o0->getUserIndex() == kKindBody ? o0 : o1->getUserIndex() == kKindBody ? o1 : nullptr;
    const btCollisionObject* other = body == o0 ? o1 : o0;
    if (body && other->getUserIndex() == kKindStatic &&
        (self.BodyClearOfMesh(*body, *other, pair) || self.PartsClearOfBox(*body, *other, pair))) {
      ++self.impl_.shortcuts.uses.pairsClear;
      return;
    }
  }
  if (!self.TriggerBoxOverlaps(pair, dispatcher)) btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace engine
