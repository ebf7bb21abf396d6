/*
 * Turns pointer presses, moves and releases into slider drags and drop-down choices. A press that
 * lands on an option of the open list is kept by the list until release; other presses look up the
 * widget under the pointer and remember it as the dragged slider or the pressed drop-down. The
 * release then sets the chosen option or opens the list. Widgets are checked for being
 * interactable again at each use, because they can change between two events.
 */
#include "frontend/widget_input.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace frontend {

using engine::Dropdown;
using engine::Rect;
using engine::Slider;
using engine::Vec2;

namespace {

constexpr float kMinOptionHeight = 24.0f;

engine::SceneObject* WidgetUnder(Vec2 screen) {
  engine::EventSystem* es = engine::EventSystem::Current();
  return es ? es->RaycastTop(screen) : nullptr;
}

Rect ScreenRectOf(const engine::Component& c) {
  auto* rt = c.GetSceneObject().GetComponent<engine::RectTransform>();
  return rt ? rt->ScreenRect() : Rect();
}

}  // namespace

// The side depends on whether the whole list fits, so all options agree on it. With y = 100 and
// height 30, three options need 90 and go below, option 0 at y = 70 and option 2 at y = 10; four
// would reach -20, so they stack upward from the top edge.
Rect WidgetInput::OptionRect(const Rect& d, int index, int count) {
  const float h = std::max(d.height, kMinOptionHeight);
  const bool below = d.y - h * static_cast<float>(count) >= 0.0f;
  if (below) return Rect(d.x, d.y - h * static_cast<float>(index + 1), d.width, h);
  return Rect(d.x, d.YMax() + h * static_cast<float>(index), d.width, h);
}

int WidgetInput::OptionAt(const Rect& d, int count, Vec2 screen) {
  for (int i = 0; i < count; ++i)
    if (OptionRect(d, i, count).Contains(screen)) return i;
  return -1;
}

Dropdown* WidgetInput::OpenDropdown() const {
  Dropdown* d = open_.Get();
  return d && d->IsInteractable() ? d : nullptr;
}

void WidgetInput::DragTo(Vec2 screen) {
  Slider* s = dragging_.Get();
  if (!s || !s->IsInteractable()) {
    dragging_.Reset();
    return;
  }
  const Rect r = ScreenRectOf(*s);
  // A slider without a laid-out rectangle keeps its value; the division below needs a positive
  // width.
  if (r.width <= 0.0f) return;
  s->SetNormalizedValue(engine::Clamp01((screen.x - r.x) / r.width));
}

bool WidgetInput::PointerDown(Vec2 screen) {
  listPress_ = false;
  pressedOption_ = -1;
  pressedDropdown_.Reset();
  dragging_.Reset();
  if (Dropdown* open = OpenDropdown()) {
    const int count = static_cast<int>(open->Options().size());
    pressedOption_ = OptionAt(ScreenRectOf(*open), count, screen);
    if (pressedOption_ >= 0) {
      listPress_ = true;
      return true;
    }
    open_.Reset();  // a press anywhere else closes the list and goes on as usual
    if (engine::SceneObject* hit = WidgetUnder(screen); hit && hit->GetComponentInParent<Dropdown>() == open)
      return false;  // pressing the open drop-down itself only closes it
  }
  engine::SceneObject* hit = WidgetUnder(screen);
  if (!hit) return false;
  if (Slider* s = hit->GetComponentInParent<Slider>(); s && s->IsInteractable()) {
    dragging_ = s;
    DragTo(screen);
  } else if (Dropdown* d = hit->GetComponentInParent<Dropdown>(); d && d->IsInteractable()) {
    pressedDropdown_ = d;
  }
  return false;
}

void WidgetInput::PointerMove(Vec2 screen) {
  if (dragging_) DragTo(screen);
}

bool WidgetInput::PointerUp(Vec2 screen) {
  dragging_.Reset();
  if (listPress_) {
    listPress_ = false;
    if (Dropdown* open = OpenDropdown()) {
      const int count = static_cast<int>(open->Options().size());
      // The option pressed and the one released over must be the same, like a click.
      if (pressedOption_ >= 0 && OptionAt(ScreenRectOf(*open), count, screen) == pressedOption_)
        open->SetValue(pressedOption_);
    }
    // The list closes whether or not an option was chosen, so sliding off before release cancels
    // the choice.
    open_.Reset();
    pressedOption_ = -1;
    return true;
  }
  if (Dropdown* d = pressedDropdown_.Get()) {
    engine::SceneObject* hit = WidgetUnder(screen);
    // Opening takes a press and a release on the same drop-down, and one without options stays
    // shut, since there would be nothing to pick.
    if (hit && hit->GetComponentInParent<Dropdown>() == d && d->IsInteractable() && !d->Options().empty()) open_ = d;
  }
  pressedDropdown_.Reset();
  return false;
}

void WidgetInput::Cancel() {
  dragging_.Reset();
  pressedDropdown_.Reset();
  open_.Reset();
  listPress_ = false;
  pressedOption_ = -1;
}

}  // namespace frontend
