#pragma once
#include "engine/core/math.h"

namespace engine {

class SceneObject;
class Camera;

// One pointer event (mouse button or touch), valid while it is delivered.
struct PointerEventData {
  Vec2 position;
  Vec2 pressPosition;
  int pointerId = -1;                 // -1 the mouse, else the touch's finger id
  SceneObject* pressed = nullptr;      // object that received the press (or would be clicked)
  SceneObject* hit = nullptr;          // topmost widget under the pointer
  const Camera* eventCamera = nullptr;
  int clickCount = 0;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace engine
