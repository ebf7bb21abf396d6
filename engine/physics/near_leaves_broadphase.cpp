/*
 * Moves a proxy's box through Bullet's two trees as Bullet does, but finds the fixed leaves it
 * meets from a list kept per proxy. setAabb updates the leaf and the stage list, then adds pairs
 * through PairAdder, fed by Bullet's walk or by CollideNear. A list is reused while its region
 * holds the proxy's leaf and the fixed tree's stamp is unchanged, so code here that takes a leaf
 * out of that tree must raise departures_.
 */
#include "engine/physics/near_leaves_broadphase.h"

#include "engine/physics/dbvt_walk.h"

namespace engine {

namespace {

// The broadphase's list of the proxies in one stage.
void Unlink(btDbvtProxy* proxy, btDbvtProxy*& list) {
  if (proxy->links[0])
    proxy->links[0]->links[1] = proxy->links[1];
  else
    list = proxy->links[1];
  if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
}

void Link(btDbvtProxy* proxy, btDbvtProxy*& list) {
  proxy->links[0] = nullptr;
  proxy->links[1] = list;
  if (list) list->links[0] = proxy;
  list = proxy;
}

}  // namespace

// Each pair of leaves met becomes a pair of proxies, as Bullet's tree walks add them.
struct NearLeavesBroadphase::PairAdder : btDbvt::ICollide {
  btDbvtBroadphase& broadphase;
  explicit PairAdder(btDbvtBroadphase& owner) : broadphase(owner) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    // The moving tree holds the proxy's own leaf too, so its walk meets that leaf with itself.
    if (a == b) return;
    broadphase.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data), static_cast<btDbvtProxy*>(b->data));
    ++broadphase.m_newpairs;
  }
};

void NearLeavesBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher) {
  if (!keepLeaves_) {
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
  const btVector3 delta = aabbMin - proxy->m_aabbMin;
  const bool wasFixed = proxy->stage == STAGECOUNT;
  bool collide = false;
  if (wasFixed) {
    m_sets[FIXED_SET].remove(proxy->leaf);
    // The leaf count alone would miss a swap: 300 leaves, one out and one in, is 300 again, yet
    // kept lists would still point at the removed leaf.
    ++departures_;
    proxy->leaf = m_sets[DYNAMIC_SET].insert(aabb, proxy);
    collide = true;
  } else {
    ++m_updates_call;
    if (Intersect(proxy->leaf->volume, aabb)) {
      btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
      if (delta[0] < 0) velocity[0] = -velocity[0];
      if (delta[1] < 0) velocity[1] = -velocity[1];
      if (delta[2] < 0) velocity[2] = -velocity[2];
      // False when the fattened leaf still contains the new box: the leaf is unchanged, so no new
      // pairs need looking for.
      if (m_sets[DYNAMIC_SET].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
        ++m_updates_done;
        collide = true;
      }
    } else {
      m_sets[DYNAMIC_SET].update(proxy->leaf, aabb);
      ++m_updates_done;
      collide = true;
    }
  }
  Unlink(proxy, m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  proxy->stage = m_stageCurrent;
  Link(proxy, m_stageRoots[m_stageCurrent]);
  if (!collide) return;
  m_needcleanup = true;
  if (m_deferedcollide) return;
  PairAdder pairs(*this);
  // A static proxy that starts moving gets Bullet's walk once; a list pays
  // for proxies that keep moving.
  if (wasFixed)
    m_sets[FIXED_SET].collideTTpersistentStack(m_sets[FIXED_SET].m_root, proxy->leaf, pairs);
  else
    CollideNear(*proxy, delta, pairs);
  m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, proxy->leaf, pairs);
}

void NearLeavesBroadphase::CollideNear(btDbvtProxy& proxy, const btVector3& travel, PairAdder& pairs) {
  NearLeaves& kept = near_[&proxy];
  const btDbvtNode* leaf = proxy.leaf;
  const FixedShape shape = Shape();
  // A new entry has a leaf count of -1, which no tree has, so the first call gathers.
  if (!(kept.shape == shape) || !kept.region.Contain(leaf->volume)) {
    // Any leaf meeting the proxy's leaf meets the padded box, and so do the
    // nodes above it: the walk with the box keeps it, in the same order.
    const btVector3 cap(kKeepAheadMax, kKeepAheadMax, kKeepAheadMax);
    // A travel of 0.5 a step gives 12.5 ahead; 2 a step gives 50, cut to 30. Only the side faced
    // by the travel grows: with 12.5 ahead, a box from 10 to 14 becomes 9 to 27.5 with the pad.
    btVector3 ahead = travel * kKeepAheadSteps;
    ahead.setMin(cap);
    ahead.setMax(-cap);
    const btVector3 pad(kKeepPad, kKeepPad, kKeepPad);
    btVector3 lo = leaf->volume.Mins();
    btVector3 hi = leaf->volume.Maxs();
    lo.setMin(lo + ahead);
    hi.setMax(hi + ahead);
    kept.region = btDbvtVolume::FromMM(lo - pad, hi + pad);
    kept.shape = shape;
    kept.leaves.clear();
    kept.leaves.reserve(m_sets[FIXED_SET].m_leaves);  // so later gathers never allocate
    auto keep = [&kept](const btDbvtNode* leaf) { kept.leaves.push_back(leaf); };
    ForEachLeafMeeting(m_sets[FIXED_SET].m_root, kept.region, keep);
  }
  ++keptWalks_;
  for (const btDbvtNode* fixed : kept.leaves)
    if (Intersect(fixed->volume, leaf->volume)) pairs.Process(fixed, leaf);
}

// The lists must go at a switch: while off, Bullet's setAabb takes leaves from the fixed tree
// without raising departures_.
void NearLeavesBroadphase::KeepLeaves(bool on) {
  keepLeaves_ = on;
  near_.clear();
}

// The stage and the map entry are dealt with before Bullet frees the proxy; a later proxy at the
// same address would otherwise inherit its list.
void NearLeavesBroadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
  if (static_cast<btDbvtProxy*>(absproxy)->stage == STAGECOUNT) ++departures_;
  near_.erase(absproxy);
  btDbvtBroadphase::destroyProxy(absproxy, dispatcher);
}

}  // namespace engine
