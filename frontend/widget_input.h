#pragma once
#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect.h"

namespace engine {
class Dropdown;
class Slider;
}  // namespace engine

namespace frontend {

// Pointer behaviour the engine's event system has no events for: dragging a slider's
// value and choosing from a drop-down's option list. The widget under the pointer is
// found with the engine's own EventSystem ray cast, so blocking and draw order match
// what the game's clicks see. Screen points are engine pixels (y up).
class WidgetInput {
 public:
  // True when the press landed on an open option list: that press (and its release)
  // belongs to the list and must not reach the engine.
  bool PointerDown(engine::Vec2 screen);
  void PointerMove(engine::Vec2 screen);
  // True when the press it ends was taken by the option list.
  bool PointerUp(engine::Vec2 screen);
  void Cancel();

  engine::Slider* DraggedSlider() const { return dragging_.Get(); }
  // The drop-down whose option list is open, or null (also once it went inactive).
  engine::Dropdown* OpenDropdown() const;
  // Rectangle of option `index` of a drop-down covering `dropdownRect` with `count`
  // options: a column under the drop-down, or over it when it would leave the screen.
  static engine::Rect OptionRect(const engine::Rect& dropdownRect, int index, int count);
  // Option under a screen point, -1 for none.
  static int OptionAt(const engine::Rect& dropdownRect, int count, engine::Vec2 screen);

 private:
  void DragTo(engine::Vec2 screen);
  engine::Handle<engine::Slider> dragging_;
  engine::Handle<engine::Dropdown> pressedDropdown_;
  engine::Handle<engine::Dropdown> open_;
  int pressedOption_ = -1;
  bool listPress_ = false;
};

}  // namespace frontend
