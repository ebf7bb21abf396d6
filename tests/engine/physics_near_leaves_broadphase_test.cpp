// The broadphase that keeps each moving proxy's static leaves: the pairs it
// hands the pair cache, and their order, are Bullet's own.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/physics/near_leaves_broadphase.h"

namespace {

using Uids = std::vector<std::pair<int, int>>;

// Logs every pair it is handed, found or new, in order.
struct LoggingPairCache : btHashedOverlappingPairCache {
  Uids adds;
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
    adds.emplace_back(a->getUid(), b->getUid());
    return btHashedOverlappingPairCache::addOverlappingPair(a, b);
  }
};

Uids PairsOf(btOverlappingPairCache& cache) {
  Uids pairs;
  const btBroadphasePairArray& array = cache.getOverlappingPairArray();
  for (int i = 0; i < array.size(); ++i) pairs.emplace_back(array[i].m_pProxy0->getUid(), array[i].m_pProxy1->getUid());
  return pairs;
}

// What Bullet's walk of a tree against one leaf finds, in its order.
struct WalkLog : btDbvt::ICollide {
  Uids found;
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a != b)
      found.emplace_back(static_cast<btBroadphaseProxy*>(a->data)->getUid(),
                         static_cast<btBroadphaseProxy*>(b->data)->getUid());
  }
};

constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kCarGroup = btBroadphaseProxy::DefaultFilter;
const btVector3 kCarHalf(2.0f, 1.5f, 0.8f);

// One broadphase fed boxes: statics (null once removed) and one car.
template <class Broadphase>
struct Fed {
  LoggingPairCache cache;
  Broadphase broadphase{&cache};
  std::vector<btBroadphaseProxy*> statics;
  btBroadphaseProxy* car = nullptr;

  ~Fed() {
    for (btBroadphaseProxy* p : statics)
      if (p) broadphase.destroyProxy(p, nullptr);
    if (car) broadphase.destroyProxy(car, nullptr);
  }
  btBroadphaseProxy* Add(btVector3 center, btVector3 half, int group, int mask) {
    return broadphase.createProxy(center - half, center + half, BOX_SHAPE_PROXYTYPE, nullptr, group, mask, nullptr);
  }
  void AddStatic(btVector3 center, btVector3 half) {
    statics.push_back(Add(center, half, kStaticGroup, kCarGroup));
  }
  void MoveStatic(size_t i, btVector3 center, btVector3 half) {
    broadphase.setAabb(statics[i], center - half, center + half, nullptr);
  }
  void RemoveStatic(size_t i) {
    broadphase.destroyProxy(statics[i], nullptr);
    statics[i] = nullptr;
  }
  void MoveCar(btVector3 center) {
    if (!car)
      car = Add(center, kCarHalf, kCarGroup, btBroadphaseProxy::AllFilter);
    else
      broadphase.setAabb(car, center - kCarHalf, center + kCarHalf, nullptr);
  }
};

// The broadphase under test and Bullet's, fed the same boxes. Node addresses
// steer Bullet's incremental re-sort of the static tree, so two trees fed the
// same boxes keep one shape only without it: it is held off here (the next
// test follows it on one tree).
struct Twin {
  Fed<engine::NearLeavesBroadphase> nearLeaves;
  Fed<btDbvtBroadphase> plain;
  float carX = 0.0f;
  const btVector3 staticHalf{1.0f, 1.0f, 1.0f};

  template <class Fn>
  void Both(Fn&& fn) {
    fn(nearLeaves);
    fn(plain);
  }
  void AddStatic(btVector3 c) {
    Both([&](auto& f) { f.AddStatic(c, staticHalf); });
  }
  void MoveStatic(size_t i, btVector3 c) {
    Both([&](auto& f) { f.MoveStatic(i, c, staticHalf); });
  }
  void RemoveStatic(size_t i) {
    Both([&](auto& f) { f.RemoveStatic(i); });
  }
  void Step() {
    Both([&](auto& f) {
      f.MoveCar({carX, 0, 0});
      f.broadphase.calculateOverlappingPairs(nullptr);
      f.broadphase.m_fixedleft = 0;
    });
  }
  // Index of the static beside the road nearest to x (+y side), statics every 4 m.
  static size_t RoadsideAt(float x) { return 2 * static_cast<size_t>(x / 4.0f + 0.5f); }
};

TEST(NearLeavesBroadphaseTest, FindsBulletsPairsInBulletsOrderAsTheStaticsChange) {
  constexpr int kSteps = 240;
  struct Case {
    const char* label;
    float speed;  // metres per step along the road
    std::function<void(Twin&, int step)> events;
  };
  const Case cases[] = {
      {"driving far along the road", 0.7f, [](Twin&, int) {}},
      {"crawling inside the fattened leaf", 0.02f, [](Twin&, int) {}},
      {"put back to the start now and then", 0.5f,
       [](Twin& t, int step) {
         if (step % 60 == 59) t.carX = 0.0f;
       }},
      {"a far static moved into the car's way", 0.3f,
       [](Twin& t, int step) {
         if (step == 50) t.MoveStatic(t.nearLeaves.statics.size() - 1, {t.carX + 4.0f, 0, 0});
       }},
      {"roadside statics moved in front of the car, one every few steps", 0.3f,
       [](Twin& t, int step) {
         if (step % 7 == 3) t.MoveStatic(Twin::RoadsideAt(t.carX + 12.0f), {t.carX + 5.0f, -0.5f, 0});
       }},
      {"the statics beside the car removed", 0.3f,
       [](Twin& t, int step) {
         if (step % 20 == 10) t.RemoveStatic(Twin::RoadsideAt(t.carX));
       }},
      {"a static beside the car removed as another joins far away", 0.3f,
       [](Twin& t, int step) {
         // A new proxy joins the static tree at the second collide after it came.
         if (step % 20 == 8) t.AddStatic({900.0f, 0, 0});
         if (step % 20 == 10) t.RemoveStatic(Twin::RoadsideAt(t.carX + 1.0f));
       }},
      {"a static beside the car moved away as another joins far away", 0.3f,
       [](Twin& t, int step) {
         if (step % 20 == 8) t.AddStatic({900.0f, 0, 0});
         if (step % 20 == 10) t.MoveStatic(Twin::RoadsideAt(t.carX), {t.carX, 30.0f, 0});
       }},
      {"statics added just ahead of the car", 0.3f,
       [](Twin& t, int step) {
         if (step % 20 == 5)
           for (int k = 0; k < 3; ++k) t.AddStatic({t.carX + 3.0f + 1.5f * k, -0.5f, 0});
       }},
  };
  for (const Case& c : cases) {
    Twin t;
    for (int i = 0; i < 60; ++i) {
      t.AddStatic({4.0f * i, 2.2f, 0});
      t.AddStatic({4.0f * i, -2.2f, 0.5f});
    }
    size_t carPairs = 0;
    for (int step = 0; step < kSteps; ++step) {
      c.events(t, step);
      t.carX += c.speed;
      t.nearLeaves.cache.adds.clear();
      t.plain.cache.adds.clear();
      t.Step();
      ASSERT_EQ(t.nearLeaves.cache.adds, t.plain.cache.adds) << c.label << ", step " << step;
      ASSERT_EQ(PairsOf(t.nearLeaves.cache), PairsOf(t.plain.cache)) << c.label << ", step " << step;
      carPairs += t.plain.cache.adds.size();
    }
    EXPECT_GT(carPairs, 20u) << c.label;  // the car met statics all along
  }
}

// Bullet re-sorts the static tree a little every step after leaves join it,
// which changes the order its walk meets the leaves in: each step the pairs
// handed over are what Bullet's walks of the same trees find.
TEST(NearLeavesBroadphaseTest, FollowsTheStaticTreeAsBulletResortsIt) {
  Fed<engine::NearLeavesBroadphase> fed;
  auto& bp = fed.broadphase;
  const btVector3 half(0.6f, 0.6f, 0.6f);
  // A yard of small boxes the car crawls through, meeting several at once.
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 4; ++y) fed.AddStatic({1.5f * x, 1.5f * y - 2.25f, 0}, half);
  const unsigned opathAtStart = bp.m_sets[1].m_opath;
  size_t found = 0;
  for (int step = 0; step < 250; ++step) {
    if (step % 50 == 49) fed.AddStatic({500.0f + step, 0, 0}, half);  // re-sorting starts over
    fed.cache.adds.clear();
    fed.MoveCar({-2.0f + 0.06f * step, 0, 0});
    if (step > 0) {
      WalkLog walk;
      bp.m_sets[1].collideTTpersistentStack(bp.m_sets[1].m_root, static_cast<btDbvtProxy*>(fed.car)->leaf, walk);
      bp.m_sets[0].collideTTpersistentStack(bp.m_sets[0].m_root, static_cast<btDbvtProxy*>(fed.car)->leaf, walk);
      ASSERT_EQ(fed.cache.adds, walk.found) << "step " << step;
      found += walk.found.size();
    }
    bp.calculateOverlappingPairs(nullptr);
  }
  EXPECT_GT(found, 500u);
  EXPECT_GT(bp.m_sets[1].m_opath - opathAtStart, 100u);
}

}  // namespace
