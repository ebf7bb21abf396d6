// The overlap tests that answer trigger boxes against bodies of boxes, and parts clear of static boxes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "engine/physics/box_overlap.h"

namespace {

btTransform Pose(btVector3 position, btScalar yawDeg = 0, btScalar pitchDeg = 0) {
  btQuaternion q;
  q.setEulerZYX(0, yawDeg * SIMD_RADS_PER_DEG, pitchDeg * SIMD_RADS_PER_DEG);
  return btTransform(q, position);
}

TEST(BoxOverlapTest, SeparatesOnFaceAndEdgeAxesAndCountsTouching) {
  const btVector3 unit(0.5f, 0.5f, 0.5f);  // 1 m cubes
  struct Case {
    const char* label;
    btTransform b;
    btVector3 halfB;
    bool overlap;
    bool apartByFace;  // by more than 1 cm
  };
  const Case cases[] = {
      {"same place", Pose({0, 0, 0}), unit, true, false},
      {"apart along x", Pose({1.2f, 0, 0}), unit, false, true},
      {"apart along x by less than the gap", Pose({1.005f, 0, 0}), unit, false, false},
      {"faces touching", Pose({1.0f, 0, 0}), unit, true, false},
      {"a thin gate crossed", Pose({0, 0, 0.4f}), {4, 2, 0.05f}, true, false},
      {"turned 45 degrees, corner in", Pose({1.15f, 0, 0}, 45), unit, true, false},
      {"turned 45 degrees, corner short", Pose({1.25f, 0, 0}, 45), unit, false, true},
      // Turned about two axes and placed off the diagonal: only an edge-edge axis separates.
      {"edge past edge", Pose({1.05f, 1.05f, 0}, 45, 45), unit, false, false},
      {"edge into edge", Pose({0.95f, 0.95f, 0}, 45, 45), unit, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::BoxesOverlap(Pose({0, 0, 0}), unit, c.b, c.halfB), c.overlap) << c.label;
    EXPECT_EQ(engine::BoxesOverlap(c.b, c.halfB, Pose({0, 0, 0}), unit), c.overlap) << c.label << " (swapped)";
    EXPECT_EQ(engine::BoxesApartByFace(Pose({0, 0, 0}), unit, c.b, c.halfB, 0.01f), c.apartByFace) << c.label;
    EXPECT_EQ(engine::BoxesApartByFace(c.b, c.halfB, Pose({0, 0, 0}), unit, 0.01f), c.apartByFace)
        << c.label << " (swapped)";
  }
}

// A plain separating-axis test in double precision over all 15 axes, as the reference.
// Returns the largest gap found along a unit axis (> 0: apart, <= 0: overlapping).
double WidestGap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB) {
  using V = std::array<double, 3>;
  auto axis = [](const btTransform& t, int i) { return V{t.getBasis()[0][i], t.getBasis()[1][i], t.getBasis()[2][i]}; };
  auto dot = [](V x, V y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  V ax[3], bx[3];
  for (int i = 0; i < 3; ++i) ax[i] = axis(a, i), bx[i] = axis(b, i);
  const V d{double(b.getOrigin().x()) - a.getOrigin().x(), double(b.getOrigin().y()) - a.getOrigin().y(),
            double(b.getOrigin().z()) - a.getOrigin().z()};
  double widest = -1e30;
  auto tryAxis = [&](V n) {
    const double len = std::sqrt(dot(n, n));
    if (len < 1e-9) return;
    for (double& c : n) c /= len;
    double reach = 0;
    for (int i = 0; i < 3; ++i) reach += halfA[i] * std::fabs(dot(ax[i], n)) + halfB[i] * std::fabs(dot(bx[i], n));
    widest = std::max(widest, std::fabs(dot(d, n)) - reach);
  };
  for (int i = 0; i < 3; ++i) tryAxis(ax[i]), tryAxis(bx[i]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      tryAxis(V{ax[i][1] * bx[j][2] - ax[i][2] * bx[j][1], ax[i][2] * bx[j][0] - ax[i][0] * bx[j][2],
                ax[i][0] * bx[j][1] - ax[i][1] * bx[j][0]});
  return widest;
}

struct Tally {
  int overlapping = 0, apartByFace = 0, apartByEdgeOnly = 0, apartFromAabb = 0;
};

// One sample against the reference, counted by how its answer is found.
testing::AssertionResult AgreesWithTheReference(const btTransform& a, const btVector3& halfA, const btTransform& b,
                                                const btVector3& halfB, Tally& tally) {
  const double gap = WidestGap(a, halfA, b, halfB);
  if (std::fabs(gap) < 1e-4) return testing::AssertionSuccess();  // too close to call in floats
  const bool overlap = gap < 0;
  const bool byFace = engine::BoxesApartByFace(a, halfA, b, halfB, 0.0f);
  if (overlap) ++tally.overlapping;
  else (byFace ? tally.apartByFace : tally.apartByEdgeOnly)++;
  if (engine::BoxesOverlap(a, halfA, b, halfB) != overlap)
    return testing::AssertionFailure() << "overlap " << !overlap << ", gap " << gap;
  if (engine::BoxesOverlap(b, halfB, a, halfA) != overlap)
    return testing::AssertionFailure() << "swapped: overlap " << !overlap << ", gap " << gap;
  if (byFace && overlap) return testing::AssertionFailure() << "a face axis parts boxes that overlap, gap " << gap;
  if (engine::BoxesApartByFace(a, halfA, b, halfB, 0.01f) && !(gap > 0.01 - 1e-4))
    return testing::AssertionFailure() << "apart by a face by more than 0.01, gap " << gap;
  // B's axis-aligned box holds B: apart from it is apart from B.
  btVector3 reachB;
  for (int i = 0; i < 3; ++i) reachB[i] = b.getBasis()[i].absolute().dot(halfB);
  if (engine::BoxApartFromAabb(a, halfA, b.getOrigin() - reachB, b.getOrigin() + reachB, 0.01f)) {
    ++tally.apartFromAabb;
    if (!(gap > 0.01 - 1e-4)) return testing::AssertionFailure() << "apart from B's box, gap " << gap;
  }
  return testing::AssertionSuccess();
}

// Car parts of any size and turn all about wide thin gates and cubes, many of them
// just past a face, an edge or a corner: the answer is the reference's.
TEST(BoxOverlapTest, AgreesWithAPlainSeparatingAxisTestAroundGatesAndCubes) {
  std::mt19937 random(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  const btVector3 gates[] = {{25, 22.5f, 0.5f}, {4, 2, 0.05f}, {0.5f, 0.5f, 0.5f}};
  Tally tally;
  for (int n = 0; n < 6000; ++n) {
    const btVector3& halfA = gates[n % 3];
    const btTransform a = Pose({uniform(-50, 50), uniform(-5, 5), uniform(-50, 50)}, uniform(0, 360));
    const btVector3 halfB(uniform(0.2f, 1.0f), uniform(0.1f, 0.4f), uniform(0.5f, 2.2f));
    btQuaternion q;
    q.setEulerZYX(uniform(-0.5f, 0.5f), uniform(0, 6.3f), uniform(-0.5f, 0.5f));
    const btVector3 reach = halfA + btVector3(2.3f, 2.3f, 2.3f);
    const btVector3 local(uniform(-reach.x(), reach.x()), uniform(-reach.y(), reach.y()), uniform(-reach.z(), reach.z()));
    const btTransform b(a.getRotation() * q, a * local);
    ASSERT_TRUE(AgreesWithTheReference(a, halfA, b, halfB, tally)) << "sample " << n;
  }
  EXPECT_GT(tally.overlapping, 500);
  EXPECT_GT(tally.apartByFace + tally.apartByEdgeOnly, 500);
  EXPECT_GT(tally.apartFromAabb, 100);
}

btQuaternion AnyTurn(std::mt19937& random) {
  std::normal_distribution<float> normal;
  btQuaternion q(normal(random), normal(random), normal(random), normal(random));
  return q.normalized();
}

// Both boxes turned every way (a gate on a slope, a car rolled on a banked corner),
// parts placed about the box's faces, edges and corners: the answer is the
// reference's, and the samples reach each way an answer is found.
TEST(BoxOverlapTest, AgreesWithThePlainTestForBoxesTurnedEveryWay) {
  std::mt19937 random(11);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  const btVector3 gates[] = {{25, 22.5f, 0.5f}, {4, 2, 0.05f}, {0.5f, 0.5f, 0.5f}, {3, 0.3f, 1.5f}};
  Tally tally;
  for (int n = 0; n < 20000; ++n) {
    const btVector3& halfA = gates[n % 4];
    const btTransform a(AnyTurn(random), btVector3(uniform(-50, 50), uniform(-5, 5), uniform(-50, 50)));
    const btVector3 halfB(uniform(0.2f, 1.0f), uniform(0.1f, 0.4f), uniform(0.5f, 2.2f));
    const btVector3 reach = halfA + btVector3(2.0f, 2.0f, 2.0f);
    const btVector3 local(uniform(-reach.x(), reach.x()), uniform(-reach.y(), reach.y()), uniform(-reach.z(), reach.z()));
    const btTransform b(AnyTurn(random), a * local);
    ASSERT_TRUE(AgreesWithTheReference(a, halfA, b, halfB, tally)) << "sample " << n;
  }
  EXPECT_GT(tally.overlapping, 2000);
  EXPECT_GT(tally.apartByFace, 2000);
  EXPECT_GT(tally.apartByEdgeOnly, 50);
  EXPECT_GT(tally.apartFromAabb, 1000);
}

}  // namespace
