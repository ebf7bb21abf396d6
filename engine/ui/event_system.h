#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Camera;
class SceneObject;
class Scene;

// Pointer input module settings. When the EventSystem's object holds input modules,
// input is read only while one of them is enabled; without any, it is read directly.
class StandaloneInputModule : public Component {
 public:
  bool forceModuleActive = false;
};

// Delivers pointer down / up / click to the topmost widget under a screen point.
// Widgets: an active object with a RectTransform holding the point and an enabled
// raycast target (Image, or a Graphic with raycastTarget); later in hierarchy draw
// order (scene roots in order, children after parents, persistent objects last) is on
// top. Enabled IRaycastFilter components on the widget must all accept the point, or
// the widget below is tried. Handlers are looked up on the widget, then its ancestors;
// every enabled handler on the first object that has one gets the event. An up goes
// to the object that got the down (a press released off the widget still ends);
// a click needs down and up over the same click handler.
class EventSystem : public Component {
 public:
  EventSystem();
  ~EventSystem() override;

  // First enabled event system of the current runtime.
  static EventSystem* Current();

  Handle<Camera> eventCamera;  // passed to filters; none for an overlay UI

  // Pointer events for tests and bots; pointerId -1 is the mouse.
  void PointerDown(Vec2 screen, int pointerId = -1);
  void PointerUp(Vec2 screen, int pointerId = -1);
  void Click(Vec2 screen, int pointerId = -1);  // down then up at the same point
  // A press that ends without a click (touch cancelled): up is sent, no click.
  void PointerCancel(Vec2 screen, int pointerId = -1);

  // Topmost widget under a screen point, or nullptr.
  SceneObject* RaycastTop(Vec2 screen) const;
  // Whether the pointer's last known position is over a widget.
  bool IsPointerOverObject(int pointerId = -1) const;

  SceneObject* SelectedObject() const { return selected_.Get(); }
  void SelectObject(SceneObject* object) { selected_ = object; }

  // A gamepad's or keyboard's way through the UI: the selection moves to the nearest
  // usable widget that way (the first one when nothing is selected), and submitting
  // clicks its centre as a tap would. Read from Input's buttons "NavigateUp",
  // "NavigateDown", "NavigateLeft", "NavigateRight" and "Submit".
  void Navigate(Vec2 direction);
  bool SubmitSelected();
  // Whether the selection came from navigating (shown with a highlight), not a tap.
  bool SelectionShown() const { return navigated_ && selected_; }

  void OnEnable() override;
  void OnDisable() override;
  // Reads mouse button 0 and touches from Input.
  void OnFrame() override;

 private:
  struct PointerState {
    int id = -1;
    bool down = false;
    Vec2 position;
    Vec2 pressPosition;
    Handle<SceneObject> pressed;       // got the down (or the click handler when no down handler)
    Handle<SceneObject> clickTarget;   // click handler under the press
  };
  PointerState& State(int pointerId);
  const PointerState* FindState(int pointerId) const;
  void Release(Vec2 screen, int pointerId, bool allowClick);
  bool ReadsInput() const;
  SceneObject* RaycastScene(const Scene& scene, Vec2 screen) const;
  SceneObject* RaycastObject(SceneObject& object, Vec2 screen) const;
  bool IsHit(SceneObject& object, Vec2 screen) const;

  // Interactable widgets that a tap at their centre reaches, with those centres.
  void UsableWidgets(std::vector<std::pair<SceneObject*, Vec2>>& out) const;

  std::vector<PointerState> pointers_;
  Handle<SceneObject> selected_;
  bool navigated_ = false;
};

}  // namespace engine
