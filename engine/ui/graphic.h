#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Camera;

// A drawn widget part (image, text). Raycast targets take pointer events.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
};

// Implemented by a component on a widget object to refine where the widget can be hit
// (e.g. only inside a round button's circle).
class IRaycastFilter {
 public:
  virtual ~IRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vec2 screenPoint, const Camera* eventCamera) = 0;
};

}  // namespace engine
