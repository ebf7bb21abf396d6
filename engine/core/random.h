#pragma once
// Seedable pseudo-random numbers. The same seed gives the same sequence on every
// platform (replays and generated tracks depend on it), so the generator and the
// mappings to ranges are our own rather than <random>'s distributions.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed);

  void Seed(uint64_t seed);

  // Raw 32-bit output (xoshiro128**).
  uint32_t NextUInt();

  // minInclusive..maxExclusive-1, unbiased; returns min when max <= min.
  int Range(int minInclusive, int maxExclusive);
  // Both ends can be returned. Works with the ends in either order.
  float Range(float minInclusive, float maxInclusive);
  // 0..1, both ends inclusive.
  float Value();
  // Uniform over the disc of radius 1 (edge included).
  Vec2 InsideUnitCircle();

  // Maps raw output to 0..1 with 2^24 evenly spaced steps: 0 -> 0, UINT32_MAX -> exactly 1.
  static float UnitFromBits(uint32_t bits);
  // Places unit in min..max so that 0 gives exactly min and 1 exactly max.
  static float RangeFromUnit(float minInclusive, float maxInclusive, float unit);

 private:
  uint32_t state_[4];
};

}  // namespace engine
