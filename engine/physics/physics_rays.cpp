// Ray casts: through the world's broadphase, or through the static colliders a
// region keeps around the spot its rays keep crossing.
#include <algorithm>

#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shortcut_math.h"
#include "engine/physics/solid_ray.h"

namespace engine {

namespace {

// Static colliders farther than this from a ray's box are not nearby: room for the
// rays of the next frames before the region is gathered again.
constexpr float kRegionPad = 8.0f;
constexpr float kMaxLead = 16.0f;
// Metres between a ray's box and an object's broadphase box that surely part them.
constexpr float kApart = 0.05f;

}  // namespace

struct RayRegion::Nearby {
  static constexpr int kCapacity = 64;
  static constexpr int kBoxCapacity = 256;
  StaticNeighbourhood region;
  btVector3 gatheredAt;  // centre of the ray's box that made the region gathered
  bool full = false;  // more than fit: casts search the world instead
  int count = 0;
  btCollisionObject* statics[kCapacity];
  // A nearby mesh's triangles that reach into the region, as boxes grown by more than
  // Bullet's ray test lets a hit stray from its triangle: boxes [first, first + count)
  // and their union. A ray in the region that meets none of them cannot hit the mesh.
  // count -1: not a mesh, or too many triangles; Bullet's test decides alone.
  struct Mesh {
    int first = 0, count = -1;
    btVector3 min, max;
  };
  Mesh meshes[kCapacity];
  int boxCount = 0;
  btVector3 boxMin[kBoxCapacity], boxMax[kBoxCapacity];
};

RayRegion::RayRegion() = default;
RayRegion::~RayRegion() = default;

namespace {

// How far past a triangle its box is grown: Bullet's ray test takes a hit up to 1e-4
// of the longest edge outside the triangle; the transforms' rounding adds far less
// than the fixed part.
btScalar Slack(const btVector3& extent) { return btScalar(0.05) + btScalar(1e-3) * extent[extent.maxAxis()]; }

// A mesh's triangles that reach into the region, as grown boxes in world space.
struct TriangleBoxes : btTriangleCallback {
  RayRegion::Nearby& nearby;
  RayRegion::Nearby::Mesh& mesh;
  const btTransform& xf;
  TriangleBoxes(RayRegion::Nearby& k, RayRegion::Nearby::Mesh& m, const btTransform& t) : nearby(k), mesh(m), xf(t) {}
  void processTriangle(btVector3* triangle, int, int) override {
    if (mesh.count < 0) return;
    btVector3 lo = xf(triangle[0]), hi = lo;
    for (int i = 1; i < 3; ++i) {
      const btVector3 p = xf(triangle[i]);
      lo.setMin(p);
      hi.setMax(p);
    }
    const btScalar slack = Slack(hi - lo);
    lo -= btVector3(slack, slack, slack);
    hi += btVector3(slack, slack, slack);
    if (!BoxesMeet(lo, hi, nearby.region.Min(), nearby.region.Max())) return;
    if (nearby.boxCount == RayRegion::Nearby::kBoxCapacity) {
      mesh.count = -1;
      return;
    }
    if (mesh.count == 0) {
      mesh.min = lo;
      mesh.max = hi;
    }
    mesh.min.setMin(lo);
    mesh.max.setMax(hi);
    nearby.boxMin[nearby.boxCount] = lo;
    nearby.boxMax[nearby.boxCount++] = hi;
    ++mesh.count;
  }
};

// Notes the triangles of a nearby static mesh; any other shape is left to Bullet's test.
void NoteTriangles(RayRegion::Nearby& nearby, int index) {
  RayRegion::Nearby::Mesh& mesh = nearby.meshes[index];
  mesh = {};
  const btCollisionObject& object = *nearby.statics[index];
  if (object.getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return;
  const auto& shape = *static_cast<const btBvhTriangleMeshShape*>(object.getCollisionShape());
  const btTransform& xf = object.getWorldTransform();
  // Every triangle whose grown box may meet the region: the mesh's whole extent bounds the slack.
  btVector3 meshMin, meshMax;
  shape.getAabb(xf, meshMin, meshMax);
  const btScalar slack = Slack(meshMax - meshMin);
  btVector3 localMin, localMax;
  btTransformAabb(nearby.region.Min(), nearby.region.Max(), slack, xf.inverse(), localMin, localMax);
  mesh.first = nearby.boxCount;
  mesh.count = 0;
  TriangleBoxes boxes(nearby, mesh, xf);
  shape.processAllTriangles(&boxes, localMin, localMax);
  if (mesh.count < 0) nearby.boxCount = mesh.first;
}

struct RegionCollector : btBroadphaseAabbCallback {
  RayRegion::Nearby& nearby;
  const SolidRay& filter;
  RegionCollector(RayRegion::Nearby& k, const SolidRay& f) : nearby(k), filter(f) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (object->getUserIndex() != kKindStatic || !filter.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
      return true;
    if (nearby.count == RayRegion::Nearby::kCapacity) {
      nearby.full = true;
      return false;
    }
    nearby.statics[nearby.count++] = object;
    return true;
  }
};

// Whether the nearby statics answer a ray from `from` to `to`, gathering them
// again when the ray left their region or a static collider changed.
bool Covers(RayRegion::Nearby& nearby, btDbvtBroadphase& broadphase, const StaticsStamp& stamp, const btVector3& from,
            const btVector3& to, const SolidRay& filter) {
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  if (!nearby.region.Answers(lo, hi, stamp)) {
    const btVector3 pad(kRegionPad, kRegionPad, kRegionPad);
    // The rays drift with whatever they follow: reach as far again the way they went since the last gathering.
    const btVector3 centre = (lo + hi) * btScalar(0.5);
    btVector3 lead = nearby.region.GatheredIn(stamp.world) ? centre - nearby.gatheredAt : btVector3(0, 0, 0);
    if (lead.length2() > kMaxLead * kMaxLead) lead *= kMaxLead / lead.length();
    nearby.gatheredAt = centre;
    nearby.region.Cover(lo, hi, pad, lead, stamp);
    nearby.full = false;
    nearby.count = 0;
    nearby.boxCount = 0;
    RegionCollector collector(nearby, filter);
    broadphase.aabbTest(nearby.region.Min(), nearby.region.Max(), collector);
    for (int i = 0; i < nearby.count; ++i) NoteTriangles(nearby, i);
  }
  return !nearby.full;
}

// What the world's ray test does for each object in the broadphase, for the
// given objects only: the same box test against the object's broadphase leaf,
// then the same narrow test. The closest hit wins whatever the order.
class RayThrough {
 public:
  RayThrough(const btVector3& from, const btVector3& to, SolidRay& ray) : from_(from), to_(to), ray_(ray) {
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
    // Grown well past any rounding of the slab test.
    const btVector3 slack(kApart, kApart, kApart);
    lo_ = from;
    lo_.setMin(to);
    lo_ -= slack;
    hi_ = from;
    hi_.setMax(to);
    hi_ += slack;
  }
  // `mesh`: what the region keeps of the object's triangles, if anything.
  void Test(btCollisionObject* object, const RayRegion::Nearby* nearby = nullptr, const RayRegion::Nearby::Mesh* mesh = nullptr) {
    if (ray_.m_closestHitFraction == btScalar(0)) return;
    auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
    if (!proxy) return;
    // Boxes clearly apart: the slab test below would say no as well.
    const btDbvtVolume& volume = proxy->leaf->volume;
    if (!BoxesMeet(lo_, hi_, volume.Mins(), volume.Maxs())) return;
    if (!ray_.needsCollision(proxy)) return;
    const btVector3 bounds[2] = {volume.Mins(), volume.Maxs()};
    btScalar tmin = 1;
    if (!btRayAabb2(from_, inverse_, signs_, bounds, tmin, 0, lambdaMax_)) return;
    // Bullet's narrow test would find nothing: leave it out.
    if (mesh && mesh->count >= 0 && !MeetsTriangle(*nearby, *mesh)) return;
    if (!MayHit(*object->getCollisionShape(), object->getWorldTransform(), from_, to_)) return;
    btCollisionWorld::rayTestSingle(fromT_, toT_, object, object->getCollisionShape(), object->getWorldTransform(),
                                    ray_);
  }

 private:
  bool MeetsTriangle(const RayRegion::Nearby& nearby, const RayRegion::Nearby::Mesh& mesh) const {
    if (mesh.count == 0 || !BoxesMeet(lo_, hi_, mesh.min, mesh.max)) return false;
    for (int i = mesh.first; i < mesh.first + mesh.count; ++i)
      if (BoxesMeet(lo_, hi_, nearby.boxMin[i], nearby.boxMax[i])) return true;
    return false;
  }

  btVector3 from_, to_;
  btVector3 lo_, hi_;  // the ray's box, grown by kApart
  SolidRay& ray_;
  btTransform fromT_, toT_;
  btVector3 inverse_;
  unsigned int signs_[3];
  btScalar lambdaMax_;
};

}  // namespace

bool PhysicsWorld::Impl::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                                 RayRegion::Nearby* nearby) {
  Flush();
  float len = direction.Length();
  if (!(len > 1e-6f) || !(maxDistance >= 0.0f)) return false;
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
  btVector3 from = engine::ToBt(origin), to = engine::ToBt(origin + dir * dist);
  SolidRay ray(from, to);
  if (nearby && shortcuts.on && Covers(*nearby, broadphase, Stamp(), from, to, ray)) {
    ++shortcuts.uses.regionCasts;
    RayThrough through(from, to, ray);
    for (Rigidbody* b : bodies.Slots())
      if (b && b->state_->body) through.Test(b->state_->body.get());
    for (int i = 0; i < nearby->count; ++i) through.Test(nearby->statics[i], nearby, &nearby->meshes[i]);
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
  if (!region.nearby_) region.nearby_ = std::make_unique<RayRegion::Nearby>();
  return impl_->Raycast(origin, direction, hit, maxDistance, region.nearby_.get());
}

}  // namespace engine
