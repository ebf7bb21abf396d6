#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/curve.h"

namespace {
using engine::AnimationCurve;
using engine::Keyframe;
using Points = std::vector<std::pair<float, float>>;

TEST(CoreCurve, PassesThroughKeysAndClampsOutside) {
  const std::vector<std::vector<Keyframe>> sets = {
      {{0, 0, 0, 0}, {1, 1, 0, 0}},
      {{-2, 5, 3, 3}, {0.5f, -1, -8, 2}, {4, 2, 0, 0}},
      {{1000, 150, 0, 0.05f}, {3500, 280, 0.02f, 0.02f}, {6000, 310, 0, 0}, {7500, 260, -0.05f, -40}},
  };
  for (const auto& keys : sets) {
    AnimationCurve curve(keys);
    for (const Keyframe& k : keys) EXPECT_NEAR(curve.Evaluate(k.time), k.value, 1e-4f) << k.time;
    // Steep end tangents must not carry on past the ends.
    EXPECT_EQ(curve.Evaluate(keys.front().time - 1.0f), keys.front().value);
    EXPECT_EQ(curve.Evaluate(keys.front().time - 1e6f), keys.front().value);
    EXPECT_EQ(curve.Evaluate(keys.back().time + 1.0f), keys.back().value);
    EXPECT_EQ(curve.Evaluate(keys.back().time + 1e6f), keys.back().value);
  }
}

TEST(CoreCurve, HermiteUsesTheTangentsScaledBySegmentLength) {
  struct Case { std::vector<Keyframe> keys; float t, expected; const char* what; };
  const Case cases[] = {
      {{{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f, "flat tangents: smoothstep"},
      {{{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.5f, 0.5f, "smoothstep midpoint"},
      {{{0, 0, 1, 1}, {2, 2, 1, 1}}, 0.5f, 0.5f, "tangents on the line: straight line"},
      {{{0, 0, 1, 1}, {2, 2, 1, 1}}, 1.7f, 1.7f, "straight line"},
      // Bump 0.125 * dt * m0 = 0.125 * 2 * 2: the slope is per unit time, not per segment.
      {{{0, 0, 0, 2}, {2, 0, 0, 0}}, 1.0f, 0.5f, "out tangent over a 2 s segment"},
      {{{0, 0, 0, 0}, {2, 0, 2, 0}}, 1.0f, -0.5f, "in tangent over a 2 s segment"},
      // Only the left key's out and the right key's in tangent shape a segment.
      {{{0, 0, 100, 0}, {1, 1, 0, -100}}, 0.25f, 0.15625f, "ignores the outer tangents"},
      {{{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 10, 0, 0}}, 2.0f, 10.0f, "flat second segment"},
  };
  for (const Case& c : cases) EXPECT_NEAR(AnimationCurve(c.keys).Evaluate(c.t), c.expected, 1e-5f) << c.what;
}

TEST(CoreCurve, EmptySingleStepAndOddInputs) {
  EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
  AnimationCurve single({{2, 7, 5, 5}});
  for (float t : {-10.0f, 2.0f, 10.0f}) EXPECT_EQ(single.Evaluate(t), 7.0f);

  // Two keys at one time make a step there.
  AnimationCurve step({{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}});
  EXPECT_NEAR(step.Evaluate(0.999f), 1.0f, 1e-3f);
  EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
  EXPECT_EQ(step.Evaluate(1.5f), 5.0f);

  // An infinite tangent holds the value until the next key (stepped key).
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve held({{0, 3, 0, inf}, {1, 8, 0, 0}});
  EXPECT_EQ(held.Evaluate(0.9f), 3.0f);
  EXPECT_EQ(held.Evaluate(1.0f), 8.0f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  AnimationCurve curve({{0, 1, 0, 0}, {1, 2, 0, 0}, {nan, 50, 0, 0}});
  EXPECT_EQ(curve.Length(), 2);  // the key with no usable time is dropped
  EXPECT_EQ(curve.Evaluate(nan), 1.0f);
}

TEST(CoreCurve, KeysAreKeptSorted) {
  AnimationCurve curve({{3, 30, 0, 0}, {1, 10, 0, 0}, {2, 20, 0, 0}});
  ASSERT_EQ(curve.Length(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(curve.Keys()[i].time, float(i + 1));
  EXPECT_NEAR(curve.Evaluate(1.5f), 15.0f, 1e-4f);

  struct Add { float time; int index; int length; };
  const Add adds[] = {{2.5f, 2, 4}, {0.0f, 0, 5}, {9.0f, 5, 6}, {2.0f, -1, 6}, {std::numeric_limits<float>::quiet_NaN(), -1, 6}};
  for (const Add& a : adds) {
    EXPECT_EQ(curve.AddKey(a.time, a.time * 10.0f), a.index) << a.time;
    EXPECT_EQ(curve.Length(), a.length) << a.time;
  }
  auto keys = curve.Keys();
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; }));
  EXPECT_EQ(curve.Evaluate(2.5f), 25.0f);
  EXPECT_EQ(curve.Evaluate(9.0f), 90.0f);
}

TEST(CoreCurve, SmoothTangentsAreNeighbourSlopes) {
  // Interior: slope between the neighbours; ends: slope of the end segment.
  AnimationCurve curve = AnimationCurve::Smooth({{0, 0}, {1, 2}, {3, 3}});
  auto k = curve.Keys();
  ASSERT_EQ(k.size(), 3u);
  EXPECT_FLOAT_EQ(k[0].outTangent, 2.0f);
  EXPECT_FLOAT_EQ(k[1].inTangent, 1.0f);
  EXPECT_FLOAT_EQ(k[1].outTangent, 1.0f);
  EXPECT_FLOAT_EQ(k[2].inTangent, 0.5f);

  // Points on a line stay on it.
  AnimationCurve line = AnimationCurve::Smooth({{0, 1}, {1, 3}, {2.5f, 6}, {4, 9}});
  for (float t = 0.0f; t <= 4.0f; t += 0.1f) EXPECT_NEAR(line.Evaluate(t), 1.0f + 2.0f * t, 1e-4f) << t;

  // Unsorted input, repeated time keeps the first, one point is a constant.
  AnimationCurve messy = AnimationCurve::Smooth({{2, 4}, {0, 0}, {1, 2}, {1, 100}});
  EXPECT_EQ(messy.Length(), 3);
  EXPECT_NEAR(messy.Evaluate(1.0f), 2.0f, 1e-5f);
  EXPECT_EQ(AnimationCurve::Smooth({{5, 3}}).Evaluate(0.0f), 3.0f);
  EXPECT_EQ(AnimationCurve::Smooth({}).Length(), 0);
}

TEST(CoreCurve, SmoothIsMonotoneBetweenMonotoneKeys) {
  const Points sets[] = {
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
      {{0, 0}, {1, 0}, {2, 1}},                          // flat then rising: plain Catmull-Rom dips below 0
      {{0, 0}, {1, 0.01f}, {2, 10}, {3, 10.5f}},          // very uneven steps: plain Catmull-Rom overshoots
      {{0, 0}, {0.1f, 5}, {5, 6}, {5.2f, 20}},             // uneven spacing
      {{0, 10}, {1, 8}, {1.5f, 1}, {4, 0}, {6, 0}},        // falling with a flat tail
      {{800, 120}, {2000, 200}, {3500, 260}, {5000, 300}, {6500, 310}},  // torque-like
  };
  for (const Points& points : sets) {
    AnimationCurve curve = AnimationCurve::Smooth(points);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      auto [t0, v0] = points[i];
      auto [t1, v1] = points[i + 1];
      float dir = v1 >= v0 ? 1.0f : -1.0f;
      float prev = v0;
      for (int s = 1; s <= 100; ++s) {
        float t = t0 + (t1 - t0) * s / 100.0f;
        float v = curve.Evaluate(t);
        EXPECT_GE(dir * (v - prev), -1e-4f) << "segment " << t0 << ".." << t1 << " at " << t;
        EXPECT_GE(v, std::min(v0, v1) - 1e-4f) << "at " << t;
        EXPECT_LE(v, std::max(v0, v1) + 1e-4f) << "at " << t;
        prev = v;
      }
    }
  }
}

TEST(CoreCurve, SmoothPeakDoesNotOvershoot) {
  // A torque curve's peak must be the authored one.
  AnimationCurve torque = AnimationCurve::Smooth({{1000, 150}, {3000, 250}, {4500, 310}, {6000, 290}, {7500, 200}});
  float best = 0.0f;
  for (float rpm = 1000.0f; rpm <= 7500.0f; rpm += 10.0f) best = std::max(best, torque.Evaluate(rpm));
  EXPECT_NEAR(best, 310.0f, 1e-3f);
  EXPECT_EQ(torque.Evaluate(500.0f), 150.0f);
  EXPECT_EQ(torque.Evaluate(9000.0f), 200.0f);
}

}  // namespace
