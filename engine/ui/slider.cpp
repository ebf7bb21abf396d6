/*
 * Each read and write passes through Fit(), which accepts range ends in either order.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {

float Slider::Fit(float v) const {
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  v = Clamp(v, lo, hi);
  if (wholeNumbers) {
    v = std::round(v);
    // Rounding may step past a fractional end of the range.
    float wlo = std::ceil(lo), whi = std::floor(hi);
    // In 0.5..2.5, 2.5 rounds to 3 and returns to 2; 0.2..0.8 holds no whole number, so lo wins.
    v = wlo <= whi ? Clamp(v, wlo, whi) : lo;
  }
  return v;
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) return;
  // Already fitted, so a range change alone raises no event.
  float before = Value();
  value_ = Fit(v);
  if (notify && value_ != before) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const {
  float span = maxValue - minValue;
  if (std::fabs(span) < 1e-12f) return 0.0f;
  return Clamp01((Value() - minValue) / span);
}

void Slider::SetNormalizedValue(float t) { SetValue(Lerp(minValue, maxValue, t)); }

}  // namespace engine
