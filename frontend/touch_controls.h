#pragma once
#include "engine/ui/rect.h"

struct ImDrawList;

namespace engine {
class Input;
}

namespace frontend {

struct UiViewport;

// On-screen driving pads for phones: steer left and right at the lower left, throttle,
// brake and handbrake at the lower right. Touches on them write the same input axes the
// keyboard does ("Horizontal", "Vertical", "Jump"). Shown once the window has had a
// touch, or always when forced.
class TouchControls {
 public:
  enum Pad { kLeft, kRight, kThrottle, kBrake, kHandbrake, kPadCount };

  // Pads placed for an engine screen of this size (y up).
  void Layout(float screenWidth, float screenHeight);
  const engine::Rect& PadRect(Pad pad) const { return rects_[pad]; }

  bool Visible() const { return forced_ || touched_; }
  void SetForced(bool forced) { forced_ = forced; }
  bool Held(Pad pad) const { return held_[pad]; }

  // Reads the current touches; while visible and a pad is held, writes the axes (and
  // zeroes them once when the last pad lets go). Returns whether any pad is held.
  bool Apply(engine::Input& input);
  void Draw(ImDrawList& draw, const UiViewport& viewport) const;

 private:
  engine::Rect rects_[kPadCount];
  bool held_[kPadCount] = {};
  bool forced_ = false;
  bool touched_ = false;
  bool wasHeld_ = false;
};

}  // namespace frontend
