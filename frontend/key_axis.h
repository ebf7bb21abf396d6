#pragma once

namespace frontend {

// A game-pad-like axis driven by two keys: held keys move the value toward +-1 at
// `sensitivity` units per second, released keys let it fall back to 0 at `gravity`.
// With `snap`, pressing the opposite way first jumps to 0 (quick counter-steer).
class KeyAxis {
 public:
  float gravity = 3.0f;
  float sensitivity = 3.0f;
  bool snap = true;

  float Update(bool negativeHeld, bool positiveHeld, float deltaSeconds);
  float Value() const { return value_; }
  void Reset() { value_ = 0.0f; }

 private:
  float value_ = 0.0f;
};

}  // namespace frontend
