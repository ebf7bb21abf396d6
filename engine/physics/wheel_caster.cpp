/*
 * Finds the closest hit of wheel rays by collecting, once per query box, the triangles and objects
 * near the car and then testing each ray against those short lists. Gather must run before Cast,
 * and the rays must stay inside the box it was given. Statics can come from a NearbyStatics kept
 * between steps; the lists then point into it, so it must stay alive and unchanged until the last
 * Cast. What does not fit falls back in stages: a mesh is cast through its own tree, and beyond
 * that the whole world is ray tested, which needs `world` to be set.
 */
#include "engine/physics/wheel_caster.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/dbvt_walk.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/shortcut_math.h"
#include "engine/physics/solid_ray.h"

namespace engine {

namespace {

// Triangles of one mesh into a list (the caster's for this step, or the nearby ones),
// with each triangle's box when asked for.
struct TriangleCollector : btTriangleCallback {
  WheelCaster::Triangle* out;
  btVector3* boxMin;
  btVector3* boxMax;
  // A reference to the list's own counter, so several meshes append to one list and share its
  // capacity.
  int& count;
  int capacity;
  const btCollisionObject* object;
  const btTransform& xf;
  bool identity;
  bool full = false;
  bool degenerate = false;

  TriangleCollector(WheelCaster::Triangle* list, btVector3* mins, btVector3* maxs, int& n, int cap,
                    const btCollisionObject* o, const btTransform& t)
      : out(list), boxMin(mins), boxMax(maxs), count(n), capacity(cap), object(o), xf(t),
        identity(t.getBasis() == btMatrix3x3::getIdentity() && t.getOrigin().isZero()) {}

  void processTriangle(btVector3* tri, int, int) override {
    // Filling the list exactly is fine; only a further triangle sets full. With room for 160, the
    // 161st does.
    if (count >= capacity) {
      full = true;
      return;
    }
    btVector3 a = identity ? tri[0] : xf(tri[0]);
    btVector3 b = identity ? tri[1] : xf(tri[1]);
    btVector3 c = identity ? tri[2] : xf(tri[2]);
    btVector3 e1 = b - a, e2 = c - a;
    btVector3 n = e1.cross(e2);
    btScalar len2 = n.length2();
    // The cross product's length is twice the area, so this drops triangles whose doubled area is
    // under 1e-6, before the division below could blow up. The flag records that the list has a
    // gap.
    if (len2 < btScalar(1e-12)) {
      degenerate = true;
      return;
    }
    // Runs before count goes up, so the box lands at the same index as its triangle.
    if (boxMin) {
      boxMin[count] = a;
      boxMin[count].setMin(b);
      boxMin[count].setMin(c);
      boxMax[count] = a;
      boxMax[count].setMax(b);
      boxMax[count].setMax(c);
    }
    WheelCaster::Triangle& t = out[count++];
    t.a = a;
    t.e1 = e1;
    t.e2 = e2;
    t.normal = n / std::sqrt(len2);
    t.object = object;
  }
};

bool IsMesh(const btCollisionObject& object) {
  return object.getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// The mesh's triangles that may meet the box, through its tree.
bool CollectMesh(const btCollisionObject* object, const btVector3& boxMin, const btVector3& boxMax,
                 TriangleCollector& collector) {
  btVector3 localMin, localMax;
  // The box around a turned box is larger than the box itself: half extents of 1 become about 1.41
  // on two axes at 45 degrees. That can bring in extra triangles but does not lose one.
  btTransformAabb(boxMin, boxMax, 0, object->getWorldTransform().inverse(), localMin, localMax);
  static_cast<const btBvhTriangleMeshShape*>(object->getCollisionShape())
      ->processAllTriangles(&collector, localMin, localMax);
  return !collector.full;
}

// What a wheel ray may hit: skips triggers, objects without contact response and the own body.
bool Skipped(const btBroadphaseProxy* proxy, int ownSlot) {
  if (proxy->m_collisionFilterGroup & kTriggerGroups) return true;
  auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (!object->hasContactResponse()) return true;
  // A negative ownSlot turns the own-body test off.
  return ownSlot >= 0 && object->getUserIndex2() == ownSlot;
}

// Static colliders of a region, into the nearby lists.
struct NearbyCollector : btBroadphaseAabbCallback {
  NearbyStatics& nearby;
  int ownSlot;
  NearbyCollector(NearbyStatics& k, int own) : nearby(k), ownSlot(own) {}

  bool process(const btBroadphaseProxy* proxy) override {
    // Once full, the lists are incomplete and Gather will not read them, so further work is
    // pointless.
    if (nearby.full || Skipped(proxy, ownSlot)) return true;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Only statics are stored, because the lists are reused in later steps, when a body would have
    // moved.
    if (object->getUserIndex() != kKindStatic) return true;
    if (IsMesh(*object)) {
      TriangleCollector collector(nearby.triangles, nearby.boxMin, nearby.boxMax, nearby.count,
                                  NearbyStatics::kCapacity, object, object->getWorldTransform());
      if (!CollectMesh(object, nearby.region.Min(), nearby.region.Max(), collector)) nearby.full = true;
      nearby.degenerate |= collector.degenerate;
    } else if (nearby.objectCount < NearbyStatics::kObjectCapacity) {
      nearby.objects[nearby.objectCount++] = object;
    } else {
      nearby.full = true;
    }
    return true;
  }
};

struct BroadphaseCollector : btBroadphaseAabbCallback {
  WheelCaster& caster;
  explicit BroadphaseCollector(WheelCaster& c) : caster(c) {}

  bool process(const btBroadphaseProxy* proxy) override {
    if (Skipped(proxy, caster.ownSlot)) return true;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Set while the nearby lists supply the statics, which would otherwise be gathered twice.
    if (caster.skipStatics && object->getUserIndex() == kKindStatic) return true;
    if (IsMesh(*object)) {
      int before = caster.triangleCount;
      TriangleCollector collector(caster.triangles, nullptr, nullptr, caster.triangleCount, WheelCaster::kMaxTriangles,
                                  object, object->getWorldTransform());
      if (!CollectMesh(object, caster.queryMin, caster.queryMax, collector)) {
        // Takes back the part of the mesh already added, since the whole mesh is cast through its
        // own tree instead. The freed room can still serve a smaller mesh that comes later.
        caster.triangleCount = before;
        if (caster.overflowMeshCount < WheelCaster::kMaxMeshes)
          caster.overflowMeshes[caster.overflowMeshCount++] = object;
        else
          caster.overflow = true;
      }
    } else {
      caster.AddObject(object);
    }
    return true;
  }
};

// The proxies of one of the broadphase's trees whose boxes meet `volume`, to
// the collector in the order btDbvt::collideTV would give them.
template <class Collector>
void CollectLeaves(const btDbvtNode* node, const btDbvtVolume& volume, Collector& collector) {
  auto visit = [&collector](const btDbvtNode* leaf) {
    // The qualified name calls process without virtual dispatch. Its return value is ignored, so
    // the walk does not stop early.
    collector.Collector::process(static_cast<const btDbvtProxy*>(leaf->data));
  };
  ForEachLeafMeeting(node, volume, visit);
}

// What btDbvtBroadphase::aabbTest gives, in its order: moving proxies, then static ones.
template <class Collector>
void CollectBox(btDbvtBroadphase& broadphase, const btVector3& aabbMin, const btVector3& aabbMax,
                Collector& collector) {
  const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  // The order matters to the result: it decides which mesh no longer fits, and between triangles
  // at equal distance Cast keeps the first.
  CollectLeaves(broadphase.m_sets[0].m_root, volume, collector);
  CollectLeaves(broadphase.m_sets[1].m_root, volume, collector);
}

// Ray through one mesh's BVH, in the mesh's local frame.
struct MeshRay : btTriangleRaycastCallback {
  btVector3 normal{0, 1, 0};
  bool hit = false;
  MeshRay(const btVector3& from, const btVector3& to, btScalar maxFraction) : btTriangleRaycastCallback(from, to) {
    // Starting from the best fraction so far means that only a nearer hit gets reported.
    m_hitFraction = maxFraction;
  }
  btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int, int) override {
    if (hitFraction < m_hitFraction) {
      normal = hitNormalLocal;
      hit = true;
      return hitFraction;
    }
    // Bullet stores the returned value as the new m_hitFraction, so returning the old one leaves
    // the search range as it was.
    return m_hitFraction;
  }
};

}  // namespace

// Boxes (and compounds of boxes) are tested in their own frame, a little inflated
// so that Bullet's convex cast, which stops within a tolerance of the surface,
// could not have found a hit either.
bool MayHit(const btCollisionShape& shape, const btTransform& xf, const btVector3& from, const btVector3& to) {
  // A compound may be hit if one of its children may be; without children the answer is no.
  if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
      if (MayHit(*compound.getChildShape(i), xf * compound.getChildTransform(i), from, to)) return true;
    return false;
  }
  // Other shapes are not judged here. True means only that the real test has to run, while false
  // rules the object out.
  if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
  constexpr btScalar kSlack = 0.01f;
  const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin() +
                         btVector3(kSlack, kSlack, kSlack);
  const btTransform inv = xf.inverse();
  const btVector3 a = inv(from), d = inv(to) - a;
  // Slab test of a + d t, t in [0, 1].
  btScalar enter = 0, leave = 1;
  for (int k = 0; k < 3; ++k) {
    // Along this axis the ray hardly moves, so dividing by d would be useless: it is either
    // between the two faces all the way or misses.
    if (std::fabs(d[k]) < btScalar(1e-9)) {
      if (std::fabs(a[k]) > half[k]) return false;
      continue;
    }
    btScalar t0 = (-half[k] - a[k]) / d[k], t1 = (half[k] - a[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    // Example with half extents of 1.01: x going from -3 to 3 is inside for t 0.33 to 0.67, y
    // going from 5 to 3 only from t 1.995, so enter passes leave and the box is missed.
    if (enter > leave) return false;
  }
  return true;
}

void WheelCaster::AddObject(const btCollisionObject* object) {
  if (objectCount < kMaxObjects)
    objects[objectCount++] = object;
  else
    overflow = true;
}

// Returns true when the statics came from `nearby`, false when the broadphase was searched for
// everything.
bool WheelCaster::Gather(btDbvtBroadphase& broadphase, const btVector3& aabbMin, const btVector3& aabbMax, int own,
                         NearbyStatics* nearby, const StaticsStamp& stamp, float keepMargin, const btVector3& lead) {
  triangleCount = 0;
  // The stored direction terms belong to the previous triangles, so the next Cast must compute
  // them again.
  termsValid = false;
  overflowMeshCount = 0;
  objectCount = 0;
  overflow = false;
  ownSlot = own;
  queryMin = aabbMin;
  queryMax = aabbMax;
  // Other bodies' broadphase boxes are a step old: look a little wider.
  const btVector3 slack(0.5f, 0.5f, 0.5f);
  skipStatics = false;
  BroadphaseCollector collector(*this);
  if (nearby) {
    if (!nearby->region.Answers(aabbMin, aabbMax, stamp)) {
      const btVector3 margin(keepMargin, keepMargin, keepMargin);
      // The region outgrows the query so that later steps can reuse it: on one axis, a box from 0
      // to 4 with margin 2 and lead 3 gives -2 to 9.
      nearby->region.Cover(aabbMin, aabbMax, margin, lead, stamp);
      nearby->full = false;
      nearby->degenerate = false;
      nearby->count = 0;
      nearby->objectCount = 0;
      NearbyCollector gather(*nearby, own);
      CollectBox(broadphase, nearby->region.Min(), nearby->region.Max(), gather);
    }
    // A full region keeps its stamp, so it is not gathered again until the box leaves it or the
    // stamp changes; until then the search below does the work.
    if (!nearby->full) {
      // Bodies move every step, so they stay in the broadphase's tree of moving
      // proxies: only that small tree is searched for them.
      skipStatics = true;
      // Statics may sit in this tree too, as Bullet puts new proxies there first; skipStatics
      // passes over them.
      CollectLeaves(broadphase.m_sets[0].m_root, btDbvtVolume::FromMM(aabbMin - slack, aabbMax + slack), collector);
      // The nearby colliders whose boxes meet this step's box: the ones its rays can hit.
      for (int i = 0; i < nearby->objectCount; ++i) {
        const btBroadphaseProxy* proxy = nearby->objects[i]->getBroadphaseHandle();
        if (BoxesMeet(proxy->m_aabbMin, proxy->m_aabbMax, aabbMin, aabbMax)) AddObject(nearby->objects[i]);
      }
      for (int i = 0; i < nearby->count; ++i) {
        if (!BoxesMeet(nearby->boxMin[i], nearby->boxMax[i], aabbMin, aabbMax)) continue;
        if (triangleCount == kMaxTriangles) {
          // More than fit: this step gathers as it would without nearby statics.
          nearby = nullptr;
          break;
        }
        gathered[triangleCount++] = &nearby->triangles[i];
      }
      if (nearby) return true;
      // The search below visits moving proxies again and takes statics as well, so these lists
      // start over.
      triangleCount = objectCount = 0;
      overflow = false;
      skipStatics = false;
    }
  }
  CollectBox(broadphase, aabbMin - slack, aabbMax + slack, collector);
  for (int i = 0; i < triangleCount; ++i) gathered[i] = &triangles[i];
  return false;
}

// Distances count in lengths of dir, so dir should be a unit vector. length must be above zero,
// since hit fractions are formed by dividing by it.
bool WheelCaster::Cast(const btVector3& from, const btVector3& dir, float length, WheelRayHit& hit) {
  hit = WheelRayHit{};
  const btVector3 to = from + dir * length;
  // Something found no room in the lists, so they cannot be relied on to hold the closest hit.
  // SolidRay applies the same skipping rules as the gathering did.
  if (overflow) {
    SolidRay ray(from, to, ownSlot);
    world->rayTest(from, to, ray);
    if (!ray.hasHit()) return false;
    hit.hit = true;
    hit.distance = ray.m_closestHitFraction * length;
    hit.point = ray.m_hitPointWorld;
    hit.normal = ray.m_hitNormalWorld.normalized();
    hit.object = ray.m_collisionObject;
    hit.childIndex = ray.childIndex;
    return true;
  }

  // These terms depend on the direction and the triangles but not on the start point, so rays that
  // share a direction compute them once. The compare is to the bit, so a slightly turned ray gets
  // its own terms.
  if (!termsValid || !SameBits(termsDirection, dir)) {
    for (int i = 0; i < triangleCount; ++i) {
      DirectionTerms& terms = directionTerms[i];
      terms.p = dir.cross(gathered[i]->e2);
      const btScalar det = gathered[i]->e1.dot(terms.p);
      terms.parallel = std::fabs(det) < btScalar(1e-12);
      terms.inv = terms.parallel ? btScalar(0) : btScalar(1) / det;
    }
    termsDirection = dir;
    termsValid = true;
  }
  float best = length;
  // Triangles gathered for the whole car (Moller-Trumbore).
  for (int i = 0; i < triangleCount; ++i) {
    const DirectionTerms& terms = directionTerms[i];
    if (terms.parallel) continue;
    const Triangle& t = *gathered[i];
    const btVector3& p = terms.p;
    const btScalar inv = terms.inv;
    btVector3 s = from - t.a;
    btScalar u = s.dot(p) * inv;
    if (u < 0 || u > 1) continue;
    btVector3 q = s.cross(t.e1);
    btScalar v = dir.dot(q) * inv;
    if (v < 0 || u + v > 1) continue;
    btScalar d = t.e2.dot(q) * inv;
    // Example: corner (0, 0, 0), edges (4, 0, 0) and (0, 0, 4), a ray from (1, 2, 1) straight
    // down. det is -16, u and v are both 0.25 and d is 2. A hit at exactly `length` does not
    // count.
    if (d < 0 || d >= best) continue;
    best = d;
    hit.hit = true;
    hit.object = t.object;
    // Triangles are hit from both sides, and the normal is turned to face the ray's start.
    hit.normal = t.normal.dot(dir) > 0 ? -t.normal : t.normal;
    hit.childIndex = -1;
  }
  for (int i = 0; i < overflowMeshCount; ++i) {
    const btCollisionObject* object = overflowMeshes[i];
    const btTransform& xf = object->getWorldTransform();
    btTransform inv = xf.inverse();
    // A fraction along the ray is the same in the mesh's frame as in the world, so best carries
    // over: 0.3 of a length of 0.5 is 0.6.
    MeshRay ray(inv(from), inv(to), best / length);
    // performRaycast only reads the tree but is not declared const.
    const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(object->getCollisionShape()))
        ->performRaycast(&ray, ray.m_from, ray.m_to);
    if (ray.hit) {
      best = ray.m_hitFraction * length;
      hit.hit = true;
      hit.object = object;
      hit.normal = (xf.getBasis() * ray.normal).normalized();
      hit.childIndex = -1;
    }
  }
  if (objectCount > 0) {
    SolidRay ray(from, to, ownSlot);
    // Only a hit nearer than the triangles' can now set m_collisionObject, which is why testing it
    // below is enough. rayTestSingle does not ask needsCollision; the gathering has already
    // filtered these objects.
    ray.m_closestHitFraction = best / length;
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    for (int i = 0; i < objectCount; ++i) {
      auto* object = const_cast<btCollisionObject*>(objects[i]);
      // A cheap box test that spares most of the cost of Bullet's convex cast when the ray clearly
      // misses.
      if (!MayHit(*object->getCollisionShape(), object->getWorldTransform(), from, to)) continue;
      btCollisionWorld::rayTestSingle(fromT, toT, object, object->getCollisionShape(), object->getWorldTransform(),
                                      ray);
    }
    if (ray.m_collisionObject) {
      best = ray.m_closestHitFraction * length;
      hit.hit = true;
      hit.object = ray.m_collisionObject;
      hit.normal = ray.m_hitNormalWorld.normalized();
      hit.childIndex = ray.childIndex;
    }
  }
  if (!hit.hit) return false;
  hit.distance = best;
  hit.point = from + dir * best;
  return true;
}

}  // namespace engine
