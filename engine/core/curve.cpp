#include "engine/core/curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace engine {

namespace {
bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }
}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // A NaN time cannot be ordered and would break the sort and the lookup.
  std::erase_if(keys_, [](const Keyframe& k) { return !std::isfinite(k.time); });
  std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

AnimationCurve AnimationCurve::Smooth(std::vector<std::pair<float, float>> points) {
  std::erase_if(points, [](const auto& p) { return !std::isfinite(p.first); });
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Equal times would divide by zero in the slopes.
  points.erase(std::unique(points.begin(), points.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               points.end());

  const size_t n = points.size();
  std::vector<Keyframe> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = {points[i].first, points[i].second, 0.0f, 0.0f};
  if (n < 2) return AnimationCurve(std::move(keys));

  auto secant = [&](size_t i) {  // slope of segment i .. i+1
    return (points[i + 1].second - points[i].second) / (points[i + 1].first - points[i].first);
  };
  for (size_t i = 0; i < n; ++i) {
    float m;
    if (i == 0) {
      m = secant(0);
    } else if (i == n - 1) {
      m = secant(n - 2);
    } else {
      float before = secant(i - 1), after = secant(i);
      if (before * after <= 0.0f) {
        m = 0.0f;  // a peak, a dip or a flat side: flat here, or the curve overshoots the key
      } else {
        m = (points[i + 1].second - points[i - 1].second) / (points[i + 1].first - points[i - 1].first);
        // Fritsch-Carlson bound: at most 3x the gentler side keeps both segments monotone.
        float limit = 3.0f * std::min(std::fabs(before), std::fabs(after));
        m = Clamp(m, -limit, limit);
      }
    }
    keys[i].inTangent = keys[i].outTangent = m;
  }
  return AnimationCurve(std::move(keys));
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  if (!(t > first.time)) return first.value;  // also NaN
  if (t >= last.time) return last.value;

  // First key after t; t > first.time and t < last.time, so 1 <= i < size.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float time, const Keyframe& k) { return time < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  float dt = k1.time - k0.time;
  float m0 = k0.outTangent, m1 = k1.inTangent;
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;

  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * m0 + h01 * k1.value + h11 * dt * m1;
}

int AnimationCurve::AddKey(Keyframe key) {
  if (!std::isfinite(key.time)) return -1;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
  if (it != keys_.end() && it->time == key.time) return -1;
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

}  // namespace engine
