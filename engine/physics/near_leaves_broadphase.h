#pragma once
// Bullet's two-tree broadphase, with the static tree's walk for a moving proxy
// answered from the static leaves kept around that proxy. A car leaves its
// fattened leaf nearly every step, and Bullet then walks the whole static tree
// (several hundred leaves on a track) to find the few it meets. Here a proxy
// keeps the static leaves inside a padded box around it, gathered by the same
// depth-first walk (second child first), so testing its leaf against the kept
// leaves in list order finds the same leaves in the same order: the same pairs,
// added in the same order, bit for bit. The list is gathered again when the
// proxy's leaf leaves the padded box or the static tree changed.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class NearLeavesBroadphase : public btDbvtBroadphase {
 public:
  using btDbvtBroadphase::btDbvtBroadphase;

  // Room kept around a proxy's box, and how many steps of its travel ahead,
  // at most this far along an axis (a proxy put somewhere else did not travel).
  static constexpr float kKeepPad = 1.0f;
  static constexpr float kKeepAheadSteps = 25.0f;
  static constexpr float kKeepAheadMax = 30.0f;

  // Bullet's own update (stages, margin, velocity prediction, pair counts);
  // only the static tree's walk for a proxy of the moving tree differs.
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

  // Off: Bullet's own walk of the whole static tree for every proxy (the reference).
  void KeepLeaves(bool on);
  long KeptWalks() const { return keptWalks_; }

 private:
  // What the static tree looked like when a list was gathered: leaves leaving
  // it (counted here), leaves joining it (its leaf count), its incremental
  // re-sort (its optimisation path). Its top-down rebuild (optimize()) is never
  // asked for by the world and is not seen.
  struct FixedShape {
    uint64_t departures;
    int leaves;
    unsigned opath;
    bool operator==(const FixedShape&) const = default;
  };
  struct NearLeaves {
    btDbvtVolume region;
    FixedShape shape{0, -1, 0};  // never gathered
    std::vector<const btDbvtNode*> leaves;  // static leaves meeting `region`, in walk order
  };

  struct PairAdder;

  FixedShape Shape() const { return {departures_, m_sets[FIXED_SET].m_leaves, m_sets[FIXED_SET].m_opath}; }
  void CollideNear(btDbvtProxy& proxy, const btVector3& travel, PairAdder& pairs);

  std::unordered_map<const btBroadphaseProxy*, NearLeaves> near_;
  uint64_t departures_ = 0;
  bool keepLeaves_ = true;
  long keptWalks_ = 0;
};

}  // namespace engine
