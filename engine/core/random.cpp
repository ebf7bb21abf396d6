#include "engine/core/random.h"

namespace engine {

namespace {
uint64_t SplitMix64(uint64_t& s) {
  uint64_t z = (s += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
  // SplitMix spreads nearby seeds (0, 1, 2...) into unrelated states.
  uint64_t s = seed;
  uint64_t a = SplitMix64(s), b = SplitMix64(s);
  state_[0] = static_cast<uint32_t>(a);
  state_[1] = static_cast<uint32_t>(a >> 32);
  state_[2] = static_cast<uint32_t>(b);
  state_[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would only ever produce zeros.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

uint32_t Random::NextUInt() {
  uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
  uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 11);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Span fits 32 bits even for INT_MIN..INT_MAX.
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Reject the low remainder so every value is equally likely.
  uint32_t threshold = (0u - span) % span;
  uint32_t r;
  do {
    r = NextUInt();
  } while (r < threshold);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + r % span);
}

float Random::UnitFromBits(uint32_t bits) {
  // Top 24 bits fit a float's mantissa exactly, so the division is exact at both ends.
  return static_cast<float>(bits >> 8) / 16777215.0f;
}

float Random::RangeFromUnit(float minInclusive, float maxInclusive, float unit) {
  // Weighted form instead of min + (max - min) * t: exact at both ends and no overflow
  // of max - min for wide ranges.
  float v = minInclusive * (1.0f - unit) + maxInclusive * unit;
  float lo = std::min(minInclusive, maxInclusive), hi = std::max(minInclusive, maxInclusive);
  return Clamp(v, lo, hi);
}

float Random::Value() { return UnitFromBits(NextUInt()); }

float Random::Range(float minInclusive, float maxInclusive) {
  return RangeFromUnit(minInclusive, maxInclusive, Value());
}

Vec2 Random::InsideUnitCircle() {
  // Rejection keeps it to plain arithmetic (no sin/cos that differ per libm).
  for (;;) {
    Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}

}  // namespace engine
