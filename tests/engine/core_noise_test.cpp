/*
 * Checks PerlinNoise and TiledNoise through properties of their output, not stored values. Dense
 * sweeps cover range and spread, short walks cover continuity, and second differences cover
 * smoothness where cells meet. Other tests cover repetition, seeds and extreme inputs. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/noise.h"

namespace {
using engine::PerlinNoise;

TEST(CoreNoise, StaysWithinZeroToOneAndUsesTheRange) {
  // The bounds start at opposite ends of the range, so the first sample already pulls both
  // inwards.
  float lo = 1.0f, hi = 0.0f;
  double sum = 0.0;
  int n = 0;
  // The steps don't divide a cell evenly, so samples fall at many different offsets inside the
  // cells instead of repeating a few.
  for (float y = -20.0f; y < 20.0f; y += 0.137f) {
    for (float x = -20.0f; x < 20.0f; x += 0.0731f) {
      float v = PerlinNoise(x, y);
      ASSERT_GE(v, 0.0f) << x << "," << y;
      ASSERT_LE(v, 1.0f) << x << "," << y;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
      ++n;
    }
  }
  // A field hugging 0.5 would pass the range checks above but fail these two.
  EXPECT_LT(lo, 0.25f);
  EXPECT_GT(hi, 0.75f);
  EXPECT_NEAR(sum / n, 0.5, 0.05);
}

TEST(CoreNoise, IsHalfOnTheLattice) {
  const float points[][2] = {{0, 0}, {1, 0}, {0, 1}, {7, -3}, {-12, -40}, {255, 256}, {1000, 3}};
  for (const auto& p : points) EXPECT_FLOAT_EQ(PerlinNoise(p[0], p[1]), 0.5f) << p[0] << "," << p[1];
}

TEST(CoreNoise, SmallStepsGiveSmallChangesAcrossCells) {
  // Lines that cross lattice lines (and zero, where floor changes sign).
  struct Line { float x0, y0, dx, dy; };
  const Line lines[] = {{2.9f, 0.37f, 1, 0}, {-0.1f, 5.61f, 1, 0}, {0.42f, -0.1f, 0, 1}, {-3.2f, -3.3f, 1, 1}, {17.8f, 9.9f, 1, -1}};
  const float h = 0.001f;
  for (const Line& l : lines) {
    float prev = PerlinNoise(l.x0, l.y0);
    for (int i = 1; i <= 400; ++i) {
      // Positions come from the step index, so rounding does not build up over the walk. The first
      // line runs from x = 2.9 to 3.3 and crosses 3.
      float x = l.x0 + l.dx * h * i, y = l.y0 + l.dy * h * i;
      float v = PerlinNoise(x, y);
      ASSERT_LT(std::fabs(v - prev), 0.005f) << x << "," << y;
      prev = v;
    }
  }
}

TEST(CoreNoise, HasNoCreasesAtLatticeLines) {
  // Second difference ~ f'' h^2; a kink (derivative jump) at a lattice line would be ~ h.
  const float h = 0.01f;
  for (float y : {0.3f, 2.71f, -5.5f}) {
    for (float x : {1.0f, 2.0f, -3.0f, 8.0f}) {
      // With h = 0.01, a slope jump of 0.2 adds about 0.002 and reaches the limit, while smooth
      // curvature shrinks with h squared.
      float d2 = PerlinNoise(x + h, y) - 2.0f * PerlinNoise(x, y) + PerlinNoise(x - h, y);
      EXPECT_LT(std::fabs(d2), 2e-3f) << x << "," << y;
      // Swapping the arguments crosses the lattice lines of the other axis.
      float e2 = PerlinNoise(y, x + h) - 2.0f * PerlinNoise(y, x) + PerlinNoise(y, x - h);
      EXPECT_LT(std::fabs(e2), 2e-3f) << y << "," << x;
    }
  }
}

TEST(CoreNoise, DeterministicAndRepeatsEvery256) {
  EXPECT_EQ(PerlinNoise(3.3f, 7.7f), PerlinNoise(3.3f, 7.7f));
  // 259.3 is 3.3 + 256, and -248.3 below is 7.7 - 256. The tolerance is needed because floats keep
  // fewer fractional digits at larger magnitudes.
  EXPECT_NEAR(PerlinNoise(3.3f, 7.7f), PerlinNoise(259.3f, 7.7f), 1e-4f);
  EXPECT_NEAR(PerlinNoise(3.3f, 7.7f), PerlinNoise(3.3f, -248.3f), 1e-4f);
  // Not a constant field.
  EXPECT_NE(PerlinNoise(0.5f, 0.5f), PerlinNoise(1.5f, 0.5f));
}

TEST(CoreNoise, HugeAndNonFiniteInputsStayInRange) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float inputs[][2] = {{1e9f, -3e12f}, {3e38f, -3e38f}, {-2.5e9f, 0.3f}, {inf, 0}, {0, -inf}, {nan, 1}, {1, nan}};
  for (const auto& p : inputs) {
    float v = PerlinNoise(p[0], p[1]);
    // Comparisons with NaN are false, so a NaN result fails here too.
    EXPECT_GE(v, 0.0f) << p[0] << "," << p[1];
    EXPECT_LE(v, 1.0f) << p[0] << "," << p[1];
  }
}

// A tile made of tiled noise has no seam: a period on, the field is the same; between
// lattice points it is smooth and stays in 0..1.
TEST(CoreNoise, TiledNoiseRepeatsWithItsPeriodAndIsSmooth) {
  for (int period : {3, 16, 84}) {
    float prev = engine::TiledNoise(-2.05f, 0.3f, period, 7u);
    for (float x = -2.0f; x < 2.0f * period; x += 0.05f) {
      const float v = engine::TiledNoise(x, 0.3f, period, 7u);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
      // x moves up a period while y moves down one, so both axes must wrap.
      EXPECT_NEAR(engine::TiledNoise(x + static_cast<float>(period), 0.3f - static_cast<float>(period), period, 7u), v, 1e-5f)
          << "period " << period << " at " << x;
      ASSERT_LT(std::fabs(v - prev), 0.2f) << "period " << period << " at " << x;
      prev = v;
    }
  }
  EXPECT_NE(engine::TiledNoise(0.5f, 0.5f, 16, 1u), engine::TiledNoise(0.5f, 0.5f, 16, 2u)) << "the seed picks the field";
}

}  // namespace
