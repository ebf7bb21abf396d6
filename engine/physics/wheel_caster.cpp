#include "engine/physics/wheel_caster.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

struct TriangleCollector : btTriangleCallback {
  WheelCaster& caster;
  const btCollisionObject* object;
  const btTransform& xf;
  bool identity;
  bool full = false;

  TriangleCollector(WheelCaster& c, const btCollisionObject* o, const btTransform& t)
      : caster(c), object(o), xf(t), identity(t.getBasis() == btMatrix3x3::getIdentity() && t.getOrigin().isZero()) {}

  void processTriangle(btVector3* tri, int, int) override {
    if (caster.triangleCount >= WheelCaster::kMaxTriangles) {
      full = true;
      return;
    }
    btVector3 a = identity ? tri[0] : xf(tri[0]);
    btVector3 b = identity ? tri[1] : xf(tri[1]);
    btVector3 c = identity ? tri[2] : xf(tri[2]);
    btVector3 e1 = b - a, e2 = c - a;
    btVector3 n = e1.cross(e2);
    btScalar len2 = n.length2();
    if (len2 < btScalar(1e-12)) return;  // degenerate
    WheelCaster::Triangle& t = caster.triangles[caster.triangleCount++];
    t.a = a;
    t.e1 = e1;
    t.e2 = e2;
    t.normal = n / std::sqrt(len2);
    t.object = object;
  }
};

struct BroadphaseCollector : btBroadphaseAabbCallback {
  WheelCaster& caster;
  explicit BroadphaseCollector(WheelCaster& c) : caster(c) {}

  bool process(const btBroadphaseProxy* proxy) override {
    if (proxy->m_collisionFilterGroup & kTriggerGroups) return true;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!object->hasContactResponse()) return true;
    if (caster.ownSlot >= 0 && object->getUserIndex2() == caster.ownSlot) return true;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
      btVector3 localMin, localMax;
      btTransformAabb(caster.queryMin, caster.queryMax, 0, object->getWorldTransform().inverse(), localMin,
                      localMax);
      int before = caster.triangleCount;
      TriangleCollector collector(caster, object, object->getWorldTransform());
      static_cast<const btBvhTriangleMeshShape*>(shape)->processAllTriangles(&collector, localMin, localMax);
      if (collector.full) {
        caster.triangleCount = before;
        if (caster.overflowMeshCount < WheelCaster::kMaxMeshes)
          caster.overflowMeshes[caster.overflowMeshCount++] = object;
        else
          caster.overflow = true;
      }
    } else if (caster.objectCount < WheelCaster::kMaxObjects) {
      caster.objects[caster.objectCount++] = object;
    } else {
      caster.overflow = true;
    }
    return true;
  }
};

// Ray through one mesh's BVH, in the mesh's local frame.
struct MeshRay : btTriangleRaycastCallback {
  btVector3 normal{0, 1, 0};
  bool hit = false;
  MeshRay(const btVector3& from, const btVector3& to, btScalar maxFraction) : btTriangleRaycastCallback(from, to) {
    m_hitFraction = maxFraction;
  }
  btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int, int) override {
    if (hitFraction < m_hitFraction) {
      normal = hitNormalLocal;
      hit = true;
      return hitFraction;
    }
    return m_hitFraction;
  }
};

struct ObjectRay : btCollisionWorld::ClosestRayResultCallback {
  int childIndex = -1;
  int ownSlot;
  ObjectRay(const btVector3& from, const btVector3& to, int own) : ClosestRayResultCallback(from, to), ownSlot(own) {
    m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~kTriggerGroups;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (ownSlot >= 0 && object->getUserIndex2() == ownSlot) return false;
    if (!object->hasContactResponse()) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// False when the segment surely misses the shape: boxes (and compounds of
// boxes) are tested in their own frame, a little inflated so that Bullet's
// convex cast, which stops within a tolerance of the surface, could not have
// found a hit either. Any other shape may be hit.
bool MayHit(const btCollisionShape& shape, const btTransform& xf, const btVector3& from, const btVector3& to) {
  if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
      if (MayHit(*compound.getChildShape(i), xf * compound.getChildTransform(i), from, to)) return true;
    return false;
  }
  if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
  constexpr btScalar kSlack = 0.01f;
  const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin() +
                         btVector3(kSlack, kSlack, kSlack);
  const btTransform inv = xf.inverse();
  const btVector3 a = inv(from), d = inv(to) - a;
  // Slab test of a + d t, t in [0, 1].
  btScalar enter = 0, leave = 1;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d[k]) < btScalar(1e-9)) {
      if (std::fabs(a[k]) > half[k]) return false;
      continue;
    }
    btScalar t0 = (-half[k] - a[k]) / d[k], t1 = (half[k] - a[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

}  // namespace

void WheelCaster::Gather(btBroadphaseInterface& broadphase, const btVector3& aabbMin, const btVector3& aabbMax,
                         int own) {
  triangleCount = 0;
  overflowMeshCount = 0;
  objectCount = 0;
  overflow = false;
  ownSlot = own;
  queryMin = aabbMin;
  queryMax = aabbMax;
  // Other bodies' broadphase boxes are a step old: look a little wider.
  const btVector3 slack(0.5f, 0.5f, 0.5f);
  BroadphaseCollector collector(*this);
  broadphase.aabbTest(aabbMin - slack, aabbMax + slack, collector);
}

bool WheelCaster::Cast(const btVector3& from, const btVector3& dir, float length, WheelRayHit& hit) const {
  hit = WheelRayHit{};
  const btVector3 to = from + dir * length;
  if (overflow) {
    ObjectRay ray(from, to, ownSlot);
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

  float best = length;
  // Triangles gathered for the whole car (Moller-Trumbore).
  for (int i = 0; i < triangleCount; ++i) {
    const Triangle& t = triangles[i];
    btVector3 p = dir.cross(t.e2);
    btScalar det = t.e1.dot(p);
    if (std::fabs(det) < btScalar(1e-12)) continue;
    btScalar inv = btScalar(1) / det;
    btVector3 s = from - t.a;
    btScalar u = s.dot(p) * inv;
    if (u < 0 || u > 1) continue;
    btVector3 q = s.cross(t.e1);
    btScalar v = dir.dot(q) * inv;
    if (v < 0 || u + v > 1) continue;
    btScalar d = t.e2.dot(q) * inv;
    if (d < 0 || d >= best) continue;
    best = d;
    hit.hit = true;
    hit.object = t.object;
    hit.normal = t.normal.dot(dir) > 0 ? -t.normal : t.normal;
    hit.childIndex = -1;
  }
  for (int i = 0; i < overflowMeshCount; ++i) {
    const btCollisionObject* object = overflowMeshes[i];
    const btTransform& xf = object->getWorldTransform();
    btTransform inv = xf.inverse();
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
    ObjectRay ray(from, to, ownSlot);
    ray.m_closestHitFraction = best / length;
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    for (int i = 0; i < objectCount; ++i) {
      auto* object = const_cast<btCollisionObject*>(objects[i]);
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
