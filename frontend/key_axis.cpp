/*
 * Eases a stored axis value toward the side of the held key, or back to 0, by at most one
 * rate-limited step per call.
 */
#include "frontend/key_axis.h"

#include "engine/core/math.h"

namespace frontend {

float KeyAxis::Update(bool negativeHeld, bool positiveHeld, float deltaSeconds) {
  // Both keys held cancel to 0, so the value then falls back at gravity as if neither were down.
  const float target = (positiveHeld ? 1.0f : 0.0f) - (negativeHeld ? 1.0f : 0.0f);
  const float dt = deltaSeconds > 0.0f ? deltaSeconds : 0.0f;
  if (target != 0.0f) {
    // The product is negative just when the value and the pressed side have opposite signs.
    if (snap && value_ * target < 0.0f) value_ = 0.0f;
    value_ = engine::MoveTowards(value_, target, sensitivity * dt);
  } else {
    value_ = engine::MoveTowards(value_, 0.0f, gravity * dt);
  }
  return value_;
}

}  // namespace frontend
