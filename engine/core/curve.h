#pragma once
// Editor-authored curves (engine torque, grip falloff...). Evaluate is called every
// physics step, so it only reads the key array.
#include <span>
#include <utility>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key
  float outTangent = 0.0f;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are sorted by time; keys sharing a time make a step there. Keys with a
  // non-finite time are dropped.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Keys through the points with auto tangents: slope between neighbours, one-sided at
  // the ends, limited so that monotone points give a monotone curve (no overshoot).
  // Points sharing a time keep the first.
  static AnimationCurve Smooth(std::vector<std::pair<float, float>> points);

  // Cubic Hermite between keys; the first/last value outside the key range; 0 when empty.
  // A non-finite tangent on either side of a segment holds the left value (stepped key).
  float Evaluate(float t) const;

  // Index of the new key, or -1 (curve unchanged) when a key already has that time
  // or the time is not finite.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }

  std::span<const Keyframe> Keys() const { return keys_; }
  // Number of keys.
  int Length() const { return static_cast<int>(keys_.size()); }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
