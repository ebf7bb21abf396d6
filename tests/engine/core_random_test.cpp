/*
 * Tests a seeded generator from its raw 32-bit outputs up to integer ranges, float ranges and
 * points in a disc. Every draw advances the generator, so comparing two of them works only while
 * both make the same calls in the same order. The float tests build on this: they fix the mapping
 * from bits to 0..1 first, then show that the drawing methods apply that mapping to one raw output
 * each. Seeds are constants, so the statistical limits give the same result on every run.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/random.h"

namespace {
using engine::Random;

TEST(CoreRandom, SameSeedGivesTheSameSequence) {
  // 0 and all ones are included because such seeds can leave a weak generator stuck. Mixing raw,
  // int and float draws shows that no kind of draw depends on anything but the seed and the calls
  // before it.
  for (uint64_t seed : {0ull, 1ull, 0x5eedull, 0xffffffffffffffffull}) {
    Random a(seed), b(seed);
    for (int i = 0; i < 500; ++i) {
      ASSERT_EQ(a.NextUInt(), b.NextUInt()) << seed;
      ASSERT_EQ(a.Range(-7, 40), b.Range(-7, 40)) << seed;
      ASSERT_EQ(a.Range(-1.5f, 2.5f), b.Range(-1.5f, 2.5f)) << seed;
    }
    // Seed() starts the sequence over.
    Random c(seed);
    uint32_t first = c.NextUInt();
    c.NextUInt();
    // Two draws have already moved the state, so getting the first value again shows that Seed()
    // replaces the state completely.
    c.Seed(seed);
    EXPECT_EQ(c.NextUInt(), first) << seed;
  }
}

TEST(CoreRandom, NearbySeedsGiveUnrelatedSequences) {
  const uint64_t seeds[] = {0, 1, 2, 3, 0x5eed, 0x5eee};
  std::vector<std::vector<uint32_t>> runs;
  for (uint64_t s : seeds) {
    Random r(s);
    std::vector<uint32_t> run;
    for (int i = 0; i < 4; ++i) run.push_back(r.NextUInt());
    runs.push_back(run);
  }
  // Six seeds give 15 pairs and 60 comparisons, position by position. For unrelated 32-bit values
  // even one match would be very unlikely.
  for (size_t i = 0; i < runs.size(); ++i)
    for (size_t j = i + 1; j < runs.size(); ++j)
      for (int k = 0; k < 4; ++k) EXPECT_NE(runs[i][k], runs[j][k]) << seeds[i] << " vs " << seeds[j] << " #" << k;
}

TEST(CoreRandom, DefaultSeedSequenceNeverChanges) {
  // Replays and generated content rely on this exact stream on every platform.
  Random r;
  // The order counts as well as the values. A new algorithm or default seed fails here even if
  // every statistical test still passes.
  const uint32_t expected[] = {0xc4ca4d58u, 0x4550178cu, 0x96dbbf6du, 0xaaa01385u, 0x8507936du, 0xb52ce539u};
  for (uint32_t e : expected) EXPECT_EQ(r.NextUInt(), e);
}

TEST(CoreRandom, IntRangeExcludesMaxAndCoversEveryValue) {
  struct Case { int min, max; };
  const Case cases[] = {{0, 1}, {0, 2}, {-3, 4}, {10, 17}, {-5, -2}, {0, 100}};
  Random r(42);
  for (const Case& c : cases) {
    const int span = c.max - c.min;
    std::vector<int> counts(span, 0);
    // The draw count grows with the span, so each value expects 400 hits whatever the range. The
    // standard deviation is at most 20, which puts the limits of 300 and 500 five deviations away.
    const int draws = 400 * span;
    for (int i = 0; i < draws; ++i) {
      int v = r.Range(c.min, c.max);
      // These must stop the test before the count below: a value outside the range would index
      // outside the vector. For -3..4 the valid values -3 to 3 map to indices 0 to 6.
      ASSERT_GE(v, c.min) << c.min << ".." << c.max;
      ASSERT_LT(v, c.max) << c.min << ".." << c.max;
      ++counts[v - c.min];
    }
    for (int i = 0; i < span; ++i) {
      // Every value shows up, and about equally often (400 expected each).
      EXPECT_GT(counts[i], 300) << c.min + i << " in " << c.min << ".." << c.max;
      EXPECT_LT(counts[i], 500) << c.min + i << " in " << c.min << ".." << c.max;
    }
  }
}

TEST(CoreRandom, IntRangeEdgeCases) {
  Random r(7);
  struct Case { int min, max, expected; };
  // An empty or reversed range returns min: 7..3 gives 7.
  const Case empty[] = {{5, 5, 5}, {7, 3, 7}, {-1, -10, -1}, {INT_MAX, INT_MIN, INT_MAX}};
  for (const Case& c : empty) EXPECT_EQ(r.Range(c.min, c.max), c.expected) << c.min << ".." << c.max;

  // The widest range does not overflow and reaches both signs.
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // The span here is 2^32 - 1, which does not fit in an int.
    int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative);
  EXPECT_TRUE(positive);
}

TEST(CoreRandom, UnitMappingReachesBothEnds) {
  // Only the top 24 bits matter: 0xff still maps to 0 and 0x100 is the first input above it. At
  // the other end 0xfffffeff has top bits 0xfffffe, one below the largest, so it must stay under
  // 1.
  EXPECT_EQ(Random::UnitFromBits(0u), 0.0f);
  EXPECT_EQ(Random::UnitFromBits(0xffu), 0.0f);
  EXPECT_EQ(Random::UnitFromBits(0xffffffffu), 1.0f);
  EXPECT_EQ(Random::UnitFromBits(0xffffff00u), 1.0f);
  EXPECT_LT(Random::UnitFromBits(0xfffffeffu), 1.0f);
  EXPECT_GT(Random::UnitFromBits(0x100u), 0.0f);
  // Monotone across the whole input.
  const uint32_t bits[] = {0u, 0x100u, 0x12345678u, 0x7fffffffu, 0x80000000u, 0xdeadbeefu, 0xfffffeffu, 0xffffffffu};
  // The comparison is strict, so neighbours in the list must differ in their top 24 bits.
  // 0x7fffffff and 0x80000000 are the closest pair, one step apart.
  for (size_t i = 1; i < std::size(bits); ++i) EXPECT_LT(Random::UnitFromBits(bits[i - 1]), Random::UnitFromBits(bits[i]));
}

TEST(CoreRandom, ValueAndFloatRangeUseTheUnitMapping) {
  // So Value() is exactly 1 when the generator gives its largest output.
  Random r(99), twin(99);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(r.Value(), Random::UnitFromBits(twin.NextUInt()));
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(r.Range(-3.0f, 8.0f), Random::RangeFromUnit(-3.0f, 8.0f, Random::UnitFromBits(twin.NextUInt())));
  }
}

TEST(CoreRandom, RangeFromUnitIsExactAtBothEnds) {
  struct Case { float min, max; };
  // min + (max - min) * t misses max for 1..1e-8 and overflows for the widest range.
  const Case cases[] = {{0, 1}, {-2, 3}, {0.1f, 0.7f}, {1.0f, 1e-8f}, {3, -1}, {5, 5}, {-FLT_MAX, FLT_MAX}, {1e6f, 1e6f + 0.5f}};
  for (const Case& c : cases) {
    // Exact equality is intended. For 1..1e-8 the simple formula rounds the difference to -1 and
    // ends at 0, not at 1e-8.
    EXPECT_EQ(Random::RangeFromUnit(c.min, c.max, 0.0f), c.min) << c.min << ".." << c.max;
    EXPECT_EQ(Random::RangeFromUnit(c.min, c.max, 1.0f), c.max) << c.min << ".." << c.max;
    // Reversed ranges are valid for floats: 3..-1 starts at 3 and ends at -1, so the bounds have
    // to be sorted first.
    float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    for (float u : {0.25f, 0.5f, 0.999f}) {
      float v = Random::RangeFromUnit(c.min, c.max, u);
      EXPECT_GE(v, lo) << c.min << ".." << c.max << " u=" << u;
      EXPECT_LE(v, hi) << c.min << ".." << c.max << " u=" << u;
    }
  }
}

TEST(CoreRandom, FloatRangeStaysInsideAndSpreadsOverTheRange) {
  struct Case { float min, max; };
  const Case cases[] = {{0, 1}, {-2, 3}, {3, -1}, {1e-3f, 2e-3f}, {-100, -99}};
  Random r(5);
  for (const Case& c : cases) {
    float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    // Starting from the opposite ends lets the first draw set both.
    float seenLo = hi, seenHi = lo;
    for (int i = 0; i < 2000; ++i) {
      float v = r.Range(c.min, c.max);
      ASSERT_GE(v, lo) << c.min << ".." << c.max;
      ASSERT_LE(v, hi) << c.min << ".." << c.max;
      seenLo = std::min(seenLo, v);
      seenHi = std::max(seenHi, v);
    }
    // The chance that 2000 uniform draws all miss the lowest hundredth is about 2 in a billion.
    EXPECT_LT(seenLo, lo + 0.01f * (hi - lo)) << c.min << ".." << c.max;
    EXPECT_GT(seenHi, hi - 0.01f * (hi - lo)) << c.min << ".." << c.max;
  }
  EXPECT_EQ(r.Range(5.0f, 5.0f), 5.0f);
}

TEST(CoreRandom, InsideUnitCircleIsUniformOverTheDisc) {
  Random r(11);
  const int n = 4000;
  int inner = 0, quadrant[4] = {};
  float sumX = 0, sumY = 0;
  for (int i = 0; i < n; ++i) {
    engine::Vec2 p = r.InsideUnitCircle();
    ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
    inner += p.Length() < 0.5f;
    // Builds an index from 0 to 3: x adds 1 and y adds 2 when not negative, so (-0.5, 0.3) counts
    // in quadrant 2. A point on an axis falls in exactly one bin.
    ++quadrant[(p.x >= 0) + 2 * (p.y >= 0)];
    sumX += p.x;
    sumY += p.y;
  }
  // Uniform by area: a quarter of the points within half the radius.
  EXPECT_NEAR(inner / float(n), 0.25f, 0.03f);
  // With 4000 points the standard deviation of a share is about 0.007, so 0.03 leaves more than
  // four deviations. Drawing the radius uniformly would put half the points in the inner disc and
  // fail the check above.
  for (int q : quadrant) EXPECT_NEAR(q / float(n), 0.25f, 0.03f);
  EXPECT_NEAR(sumX / n, 0.0f, 0.03f);
  EXPECT_NEAR(sumY / n, 0.0f, 0.03f);
}

}  // namespace
