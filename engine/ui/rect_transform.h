#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace engine {

class Camera;

// Screen-space rectangle of a UI widget. Screen pixels, y up, origin at the
// lower-left corner of the screen. The object's local scale (x, y) scales the
// rectangle about its pivot.
class RectTransform : public Component {
 public:
  Vec2 anchoredPosition;               // screen position of the pivot
  Vec2 size{100.0f, 100.0f};           // width, height
  Vec2 pivot{0.5f, 0.5f};              // 0..1 on each axis

  // In local units relative to the pivot.
  engine::Rect Rect() const { return engine::Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y); }
  // Screen rectangle the widget covers (scale applied).
  engine::Rect ScreenRect() const;

  // Screen point to a point relative to the pivot in local units. The UI plane
  // faces the camera (overlay or camera canvas alike); false when the point
  // cannot be mapped (zero scale, non-finite point).
  bool ScreenPointToLocalPoint(Vec2 screen, const Camera* cam, Vec2& local) const;
  bool ContainsScreenPoint(Vec2 screen, const Camera* cam) const;
};

}  // namespace engine
