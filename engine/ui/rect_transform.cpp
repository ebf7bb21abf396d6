/*
 * Maps between a widget's local rectangle, measured from its pivot, and screen pixels, by applying
 * or undoing the object's scale.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/scene/scene_object.h"

namespace engine {

namespace {
constexpr float kMinScale = 1e-6f;
}

engine::Rect RectTransform::ScreenRect() const {
  Vec3 s = GetTransform().LossyScale();
  engine::Rect r = Rect();
  // With width 100, pivot 0.5, scale 2 and position 300, the edges are 300 - 100 = 200 and 300 +
  // 100 = 400.
  float x0 = anchoredPosition.x + r.x * s.x, x1 = anchoredPosition.x + r.XMax() * s.x;
  float y0 = anchoredPosition.y + r.y * s.y, y1 = anchoredPosition.y + r.YMax() * s.y;
  // A negative scale mirrors the rectangle; keep width and height positive.
  return engine::Rect(std::fmin(x0, x1), std::fmin(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, const Camera* /*cam*/, Vec2& local) const {
  if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return false;
  Vec3 s = GetTransform().LossyScale();
  // Guards the division below; a widget scaled to almost nothing on either axis therefore contains
  // no point.
  if (std::fabs(s.x) < kMinScale || std::fabs(s.y) < kMinScale) return false;
  local = Vec2((screen.x - anchoredPosition.x) / s.x, (screen.y - anchoredPosition.y) / s.y);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen, const Camera* cam) const {
  Vec2 local;
  return ScreenPointToLocalPoint(screen, cam, local) && Rect().Contains(local);
}

}  // namespace engine
