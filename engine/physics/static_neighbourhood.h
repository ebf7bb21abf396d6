#pragma once
// What is static around a spot that queries keep coming back to (a car's wheel
// rays, a chase camera's rays), kept between queries under one rule: it answers a
// query box that lies inside its region, in the world it was gathered in, while no
// static collider has been made, removed or moved there since (the world's
// statics version). A moving spot leaves its region at the front, so the region
// is stretched the way the spot travels.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/physics/shortcut_math.h"

namespace engine {

// The world and its statics as they were: a neighbourhood gathered under another stamp is stale.
struct StaticsStamp {
  uint64_t world = 0;  // the world's serial; 0: nothing gathered yet
  uint64_t version = 0;
  bool operator==(const StaticsStamp&) const = default;
};

class StaticNeighbourhood {
 public:
  bool Answers(const btVector3& lo, const btVector3& hi, const StaticsStamp& now) const {
    return stamp_ == now && BoxWithin(lo, hi, min_, max_);
  }
  bool Current(const StaticsStamp& now) const { return stamp_ == now; }
  bool GatheredIn(uint64_t world) const { return stamp_.world == world; }
  // The region for the box [lo, hi]: grown by `pad` and stretched by `lead`.
  void Cover(const btVector3& lo, const btVector3& hi, const btVector3& pad, const btVector3& lead,
             const StaticsStamp& now) {
    min_ = lo - pad;
    max_ = hi + pad;
    min_.setMin(min_ + lead);
    max_.setMax(max_ + lead);
    stamp_ = now;
  }
  const btVector3& Min() const { return min_; }
  const btVector3& Max() const { return max_; }

 private:
  btVector3 min_{0, 0, 0}, max_{0, 0, 0};
  StaticsStamp stamp_;
};

// A static triangle as the wheel rays test it: a corner, two edges, the unit normal.
struct StaticTriangle {
  btVector3 a, e1, e2, normal;
  const btCollisionObject* object;
};

// The static colliders near one body: mesh triangles (with their boxes) and other
// statics. Gathered by the body's wheel step, for a region somewhat larger than a
// step needs; read again by its later steps and by the pair shortcuts, which tell
// from the triangles when the body is clear of the road.
struct NearbyStatics {
  static constexpr int kCapacity = 160;
  static constexpr int kObjectCapacity = 48;
  StaticNeighbourhood region;
  bool full = false;        // more than fits in the region: gathered per step instead
  bool degenerate = false;  // a triangle too thin to cast against was left out
  int count = 0;
  StaticTriangle triangles[kCapacity];
  btVector3 boxMin[kCapacity], boxMax[kCapacity];
  int objectCount = 0;
  const btCollisionObject* objects[kObjectCapacity];
  // Every static triangle near the body is here: none left out for room or shape.
  bool Whole(const StaticsStamp& now) const { return region.Current(now) && !full && !degenerate; }
};

}  // namespace engine
