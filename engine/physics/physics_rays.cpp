// Ray casts: through the world's broadphase, or through the static colliders a
// region keeps around the spot its rays keep crossing.
#include <algorithm>

#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// The closest hit that counts: triggers and objects without contact response are looked through.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  int childIndex = -1;
  ClosestRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
    m_collisionFilterGroup = kGroupDynamic;
    m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~kTriggerGroups;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!object->hasContactResponse()) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Static colliders farther than this from a ray's box are not kept: room for the
// rays of the next frames before the region is gathered again.
constexpr float kRegionPad = 8.0f;

}  // namespace

struct RayRegion::Kept {
  static constexpr int kCapacity = 64;
  uint64_t world = 0;  // serial of the world it was gathered in; 0: nothing yet
  uint64_t staticsVersion = 0;
  btVector3 regionMin, regionMax;
  bool full = false;  // more than fit: casts search the world instead
  int count = 0;
  btCollisionObject* statics[kCapacity];
};

RayRegion::RayRegion() = default;
RayRegion::~RayRegion() = default;

namespace {

struct KeepCollector : btBroadphaseAabbCallback {
  RayRegion::Kept& kept;
  const ClosestRay& filter;
  KeepCollector(RayRegion::Kept& k, const ClosestRay& f) : kept(k), filter(f) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (object->getUserIndex() != kKindStatic || !filter.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
      return true;
    if (kept.count == RayRegion::Kept::kCapacity) {
      kept.full = true;
      return false;
    }
    kept.statics[kept.count++] = object;
    return true;
  }
};

// Whether the kept statics answer a ray from `from` to `to`, gathering them
// again when the ray left their region or a static collider changed.
bool Covers(RayRegion::Kept& kept, btDbvtBroadphase& broadphase, uint64_t world, uint64_t staticsVersion,
            const btVector3& from, const btVector3& to, const ClosestRay& filter) {
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  const bool inside = kept.regionMin.x() <= lo.x() && kept.regionMin.y() <= lo.y() && kept.regionMin.z() <= lo.z() &&
                      hi.x() <= kept.regionMax.x() && hi.y() <= kept.regionMax.y() && hi.z() <= kept.regionMax.z();
  if (kept.world != world || kept.staticsVersion != staticsVersion || !inside) {
    const btVector3 pad(kRegionPad, kRegionPad, kRegionPad);
    kept.world = world;
    kept.staticsVersion = staticsVersion;
    kept.regionMin = lo - pad;
    kept.regionMax = hi + pad;
    kept.full = false;
    kept.count = 0;
    KeepCollector collector(kept, filter);
    broadphase.aabbTest(kept.regionMin, kept.regionMax, collector);
  }
  return !kept.full;
}

// What the world's ray test does for each object in the broadphase, for the
// given objects only: the same box test against the object's broadphase leaf,
// then the same narrow test. The closest hit wins whatever the order.
class RayThrough {
 public:
  RayThrough(const btVector3& from, const btVector3& to, ClosestRay& ray) : from_(from), to_(to), ray_(ray) {
    fromT_.setIdentity();
    fromT_.setOrigin(from);
    toT_.setIdentity();
    toT_.setOrigin(to);
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      inverse_[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      signs_[i] = inverse_[i] < btScalar(0);
    }
    lambdaMax_ = dir.dot(to - from);
  }
  void Test(btCollisionObject* object) {
    if (ray_.m_closestHitFraction == btScalar(0)) return;
    auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
    if (!proxy || !ray_.needsCollision(proxy)) return;
    const btVector3 bounds[2] = {proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()};
    btScalar tmin = 1;
    if (!btRayAabb2(from_, inverse_, signs_, bounds, tmin, 0, lambdaMax_)) return;
    btCollisionWorld::rayTestSingle(fromT_, toT_, object, object->getCollisionShape(), object->getWorldTransform(),
                                    ray_);
  }

 private:
  btVector3 from_, to_;
  ClosestRay& ray_;
  btTransform fromT_, toT_;
  btVector3 inverse_;
  unsigned int signs_[3];
  btScalar lambdaMax_;
};

}  // namespace

bool PhysicsWorld::Impl::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                                 RayRegion::Kept* kept) {
  Flush();
  float len = direction.Length();
  if (!(len > 1e-6f) || !(maxDistance >= 0.0f)) return false;
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
  btVector3 from = engine::ToBt(origin), to = engine::ToBt(origin + dir * dist);
  ClosestRay ray(from, to);
  if (kept && Covers(*kept, broadphase, serial, staticsVersion, from, to, ray)) {
    RayThrough through(from, to, ray);
    for (Rigidbody* b : bodies.Slots())
      if (b && b->state_->body) through.Test(b->state_->body.get());
    for (int i = 0; i < kept->count; ++i) through.Test(kept->statics[i]);
  } else {
    world.rayTest(from, to, ray);
  }
  if (!ray.hasHit()) return false;
  Collider* c = ColliderOf(ray.m_collisionObject, ray.childIndex);
  if (!c) return false;
  hit.collider = c;
  hit.point = FromBt(ray.m_hitPointWorld);
  hit.normal = FromBt(ray.m_hitNormalWorld.normalized());
  hit.distance = ray.m_closestHitFraction * dist;
  hit.rigidbody = c->state_->body;
  return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  return impl_->Raycast(origin, direction, hit, maxDistance, nullptr);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, RayRegion& region) {
  if (!region.kept_) region.kept_ = std::make_unique<RayRegion::Kept>();
  return impl_->Raycast(origin, direction, hit, maxDistance, region.kept_.get());
}

}  // namespace engine
