/*
 * Turns mouse, touch and button input into pointer events for the topmost widget, and moves a
 * selection between widgets. OnFrame feeds device input into PointerDown, PointerUp and
 * PointerCancel, which raycast the scenes and climb from the hit object to a handler. A
 * PointerState per pointer id carries the press from down to Release, where the up and a possible
 * click are decided. Navigate and SubmitSelected use the same raycast to find reachable widgets,
 * and submitting runs through Click, so it takes the path of a tap.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

// Enabled event systems of a runtime, in enable order.
class EventSystemList : public RuntimeService {
 public:
  // Handles that no longer point at a live system can stay here until the next enable or disable,
  // so readers test each one.
  std::vector<Handle<EventSystem>> systems;
};

bool Usable(const Component& c) { return c.IsEnabledInScene(); }

// First object from `start` upward with an enabled handler of interface I.
template <class I>
SceneObject* FindHandlerObject(SceneObject* start) {
  // A null start gives null, so the result of a raycast that missed can be passed straight in.
  for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->Parent()) {
    SceneObject& o = t->GetSceneObject();
    for (const auto& c : o.Components())
      if (dynamic_cast<I*>(c.get()) && Usable(*c)) return &o;
  }
  return nullptr;
}

// Calls every enabled handler of interface I on the object. Handlers may add
// components, so walk by index against the live list.
template <class I, class F>
void Execute(SceneObject* object, F&& call) {
  if (!object) return;
  // A handler may destroy the object; the handle is tested before each step so that the component
  // list is not touched after that.
  Handle<SceneObject> keep(object);
  const auto& list = object->Components();
  for (size_t i = 0; keep && i < list.size(); ++i) {
    Component* c = list[i].get();
    // Usable is asked at each component's turn, so a handler disabled by an earlier one in the
    // same event is skipped.
    if (auto* h = dynamic_cast<I*>(c); h && Usable(*c)) call(*h);
  }
}

}  // namespace

EventSystem::EventSystem() { pointers_.reserve(11); }
EventSystem::~EventSystem() = default;

EventSystem* EventSystem::Current() {
  if (!Runtime::HasCurrent()) return nullptr;
  for (auto& h : Runtime::Current().Service<EventSystemList>().systems)
    if (h && h->IsEnabledInScene()) return h.Get();
  return nullptr;
}

void EventSystem::OnEnable() {
  auto& list = GetRuntime().Service<EventSystemList>().systems;
  // Removing this system's own entry before adding it keeps it listed once and puts it at the end
  // of the order.
  std::erase_if(list, [this](const Handle<EventSystem>& h) { return !h || h.Get() == this; });
  list.emplace_back(this);
}

void EventSystem::OnDisable() {
  auto& list = GetRuntime().Service<EventSystemList>().systems;
  std::erase_if(list, [this](const Handle<EventSystem>& h) { return !h || h.Get() == this; });
  // Presses in flight end without a click.
  for (auto& p : pointers_) {
    // No up is sent here. If the button is released after enabling again, Release finds no press
    // and treats it as a stray up.
    p.down = false;
    p.pressed.Reset();
    p.clickTarget.Reset();
  }
}

// With no live module the answer is true; with modules, at least one must be enabled. Destroyed
// modules count as absent.
bool EventSystem::ReadsInput() const {
  bool hasModule = false;
  for (const auto& c : GetSceneObject().Components()) {
    if (!dynamic_cast<StandaloneInputModule*>(c.get()) || c->Destroyed()) continue;
    if (c->Enabled()) return true;
    hasModule = true;
  }
  return !hasModule;
}

void EventSystem::OnFrame() {
  // Only one event system reads the devices, or each press would count twice.
  if (Current() != this || !ReadsInput()) return;
  Input& input = GetRuntime().Service<Input>();

  Vec2 mouse = input.MousePosition();
  // Stored every frame, even without a button change, so that IsPointerOverObject follows a
  // hovering mouse.
  State(-1).position = mouse;
  // Down and up with the button no longer held is a quick click, sent as down then up. If it is
  // still held, the up belongs to the earlier press and goes first.
  bool down = input.GetMouseButtonDown(0), up = input.GetMouseButtonUp(0);
  // Both in one frame: the held state tells which came last.
  if (down && up && input.GetMouseButton(0)) {
    PointerUp(mouse, -1);
    PointerDown(mouse, -1);
  } else {
    if (down) PointerDown(mouse, -1);
    if (up) PointerUp(mouse, -1);
  }

  for (const Touch& t : input.Touches()) {
    switch (t.phase) {
      case TouchPhase::Began:
        PointerDown(t.position, t.fingerId);
        break;
      case TouchPhase::Ended: {
        // A tap that began and ended between two frames never showed as began.
        const PointerState* s = FindState(t.fingerId);
        if (!s || !s->down) PointerDown(t.position, t.fingerId);
        PointerUp(t.position, t.fingerId);
        break;
      }
      case TouchPhase::Canceled:
        PointerCancel(t.position, t.fingerId);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        State(t.fingerId).position = t.position;
        break;
    }
  }

  const std::pair<const char*, Vec2> ways[] = {
      {"NavigateUp", {0, 1}}, {"NavigateDown", {0, -1}}, {"NavigateLeft", {-1, 0}}, {"NavigateRight", {1, 0}}};
  for (const auto& [button, direction] : ways)
    if (input.GetButtonDown(button)) Navigate(direction);
  // Runs after the navigation buttons, so a move and a submit in one frame act on the newly
  // selected widget.
  if (input.GetButtonDown("Submit")) SubmitSelected();
}

void EventSystem::UsableWidgets(std::vector<std::pair<SceneObject*, Vec2>>& out) const {
  Runtime& rt = GetRuntime();
  auto scan = [&](const Scene& scene) {
    for (const auto& o : scene.Objects()) {
      if (!o->ActiveInHierarchy()) continue;
      auto* selectable = o->GetComponent<Selectable>();
      auto* rect = o->GetComponent<RectTransform>();
      if (!selectable || !rect || !selectable->IsInteractable()) continue;
      const Rect r = rect->ScreenRect();
      // The raycast may hit a label lying on the button; climbing to the click handler leads back
      // to the button, which then counts as reached. A Selectable without an enabled click handler
      // is never listed.
      const Vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
      // Covered by a panel, or not where a tap lands: not a way to go.
      if (FindHandlerObject<IPointerClickHandler>(RaycastTop(centre)) == o.get()) out.emplace_back(o.get(), centre);
    }
  };
  if (rt.HasActiveScene()) scan(rt.ActiveScene());
  // Persistent widgets are listed last, and Navigate compares scores strictly, so on a tie the
  // active scene's widget wins.
  scan(rt.PersistentScene());
}

void EventSystem::Navigate(Vec2 direction) {
  std::vector<std::pair<SceneObject*, Vec2>> widgets;
  UsableWidgets(widgets);
  if (widgets.empty()) return;
  // A selected widget that has since been covered, disabled or hidden is not in the list, so
  // navigation starts afresh as if nothing were selected.
  const auto current = std::find_if(widgets.begin(), widgets.end(),
                                    [this](const auto& w) { return w.first == selected_.Get(); });
  SceneObject* best = nullptr;
  if (current == widgets.end()) {
    // Nothing selected yet: start at the top left, as a reader does.
    float bestScore = 0.0f;
    // The lowest score wins, and y points up: a widget at (100, 500) scores -900 and beats one at
    // (50, 400) with -750.
    for (const auto& [object, at] : widgets)
      if (const float score = at.x - 2.0f * at.y; !best || score < bestScore) best = object, bestScore = score;
  } else {
    // Nearest along the way, a sideways step counting double.
    float bestScore = 0.0f;
    for (const auto& [object, at] : widgets) {
      const Vec2 v = at - current->second;
      const float along = v.x * direction.x + v.y * direction.y;
      const float across = std::fabs(v.x * direction.y - v.y * direction.x);
      // Going right, an offset of (100, 30) scores 100 + 2 * 30 = 160 and loses to (120, 0) with
      // 120. An offset of (10, 30) is dropped, since 30 sideways is more than twice 10. The limit
      // of 1 is in pixels only for a direction of unit length.
      if (object == current->first || along <= 1.0f || across > along * 2.0f) continue;
      if (const float score = along + 2.0f * across; !best || score < bestScore) best = object, bestScore = score;
    }
    if (!best) return;  // the edge of the screen: stay
  }
  selected_ = best;
  navigated_ = true;
}

bool EventSystem::SubmitSelected() {
  // A tap clears navigated_, so Submit does nothing after it until Navigate has chosen a widget.
  if (!navigated_ || !selected_) return false;
  std::vector<std::pair<SceneObject*, Vec2>> widgets;
  // The list is built anew because the selected widget may have been covered or disabled since it
  // was chosen; then nothing is clicked.
  UsableWidgets(widgets);
  for (const auto& [object, at] : widgets)
    if (object == selected_.Get()) {
      // Uses the default pointer id -1, the mouse's state: a mouse press still held is ended
      // without a click.
      Click(at);
      // A tap clears the highlight; the gamepad's selection stays where it was.
      selected_ = object;
      navigated_ = true;
      return true;
    }
  return false;
}

EventSystem::PointerState& EventSystem::State(int pointerId) {
  for (auto& p : pointers_)
    if (p.id == pointerId) return p;
  // Entries are added on first use and not removed. Growth can move the vector, so a returned
  // reference must not be kept across a State call with a new id.
  pointers_.push_back({});
  pointers_.back().id = pointerId;
  return pointers_.back();
}

const EventSystem::PointerState* EventSystem::FindState(int pointerId) const {
  for (const auto& p : pointers_)
    if (p.id == pointerId) return &p;
  return nullptr;
}

bool EventSystem::IsHit(SceneObject& object, Vec2 screen) const {
  auto* rect = object.GetComponent<RectTransform>();
  if (!rect) return false;
  bool target = false;
  // One enabled Graphic with raycastTarget set is enough to make the whole rectangle a target.
  for (const auto& c : object.Components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->IsEnabledInScene()) {
      target = true;
      break;
    }
  const Camera* cam = eventCamera.Get();
  if (!target || !rect->ContainsScreenPoint(screen, cam)) return false;
  // Filters run only once the rectangle holds the point, and a single refusal rejects it. The
  // caller has already checked that the object is active.
  for (const auto& c : object.Components())
    if (auto* f = dynamic_cast<IRaycastFilter*>(c.get()); f && c->Enabled() && !c->Destroyed())
      if (!f->IsRaycastLocationValid(screen, cam)) return false;
  return true;
}

// Draw order: the object, then its children in order; the last hit is on top.
SceneObject* EventSystem::RaycastObject(SceneObject& object, Vec2 screen) const {
  if (!object.ActiveInHierarchy()) return nullptr;
  // Children are tried even when the object itself is missed, so a child reaching outside its
  // parent's rectangle can still be hit. An inactive object hides its whole subtree.
  SceneObject* top = IsHit(object, screen) ? &object : nullptr;
  for (Transform* child : object.GetTransform().Children())
    if (SceneObject* hit = RaycastObject(child->GetSceneObject(), screen)) top = hit;
  return top;
}

SceneObject* EventSystem::RaycastScene(const Scene& scene, Vec2 screen) const {
  SceneObject* top = nullptr;
  // Only roots start a walk, because RaycastObject reaches the descendants itself and must do so
  // in draw order.
  for (const auto& o : scene.Objects())
    if (!o->GetTransform().Parent())
      if (SceneObject* hit = RaycastObject(*o, screen)) top = hit;
  return top;
}

SceneObject* EventSystem::RaycastTop(Vec2 screen) const {
  Runtime& rt = GetRuntime();
  SceneObject* top = rt.HasActiveScene() ? RaycastScene(rt.ActiveScene(), screen) : nullptr;
  // Objects kept across loads draw over the scene.
  if (SceneObject* hit = RaycastScene(rt.PersistentScene(), screen)) top = hit;
  return top;
}

bool EventSystem::IsPointerOverObject(int pointerId) const {
  // FindState rather than State, so asking about an unknown finger adds no entry and yields false.
  const PointerState* s = FindState(pointerId);
  if (s) return RaycastTop(s->position) != nullptr;
  // The mouse before any frame has read it.
  return pointerId == -1 && RaycastTop(GetRuntime().Service<Input>().MousePosition()) != nullptr;
}

void EventSystem::PointerDown(Vec2 screen, int pointerId) {
  {
    const PointerState* s = FindState(pointerId);
    if (s && s->down) Release(s->position, pointerId, false);  // a lost up: end the old press
  }
  PointerEventData data;
  data.position = data.pressPosition = screen;
  data.pointerId = pointerId;
  data.eventCamera = eventCamera.Get();
  data.hit = RaycastTop(screen);
  // The two searches may end on different ancestors, for instance a down handler on an icon inside
  // a clickable panel; both are remembered separately.
  SceneObject* downObject = FindHandlerObject<IPointerDownHandler>(data.hit);
  SceneObject* clickObject = FindHandlerObject<IPointerClickHandler>(data.hit);
  data.pressed = downObject ? downObject : clickObject;

  PointerState& s = State(pointerId);
  s.down = true;
  s.position = s.pressPosition = screen;
  s.pressed = data.pressed;
  s.clickTarget = clickObject;
  // Pressing anything without a Selectable, or empty space, clears the selection.
  selected_ = data.pressed && data.pressed->GetComponent<Selectable>() ? data.pressed : nullptr;
  navigated_ = false;

  // Handlers run after the press is fully stored, since one may call back into this event system.
  Execute<IPointerDownHandler>(downObject, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::PointerUp(Vec2 screen, int pointerId) { Release(screen, pointerId, true); }

void EventSystem::PointerCancel(Vec2 screen, int pointerId) { Release(screen, pointerId, false); }

void EventSystem::Click(Vec2 screen, int pointerId) {
  PointerDown(screen, pointerId);
  PointerUp(screen, pointerId);
}

void EventSystem::Release(Vec2 screen, int pointerId, bool allowClick) {
  PointerEventData data;
  data.position = screen;
  data.pointerId = pointerId;
  data.eventCamera = eventCamera.Get();
  data.hit = RaycastTop(screen);

  PointerState& s = State(pointerId);
  SceneObject* upObject = nullptr;
  SceneObject* clickObject = nullptr;
  if (s.down) {
    data.pressPosition = s.pressPosition;
    data.pressed = s.pressed.Get();
    upObject = FindHandlerObject<IPointerUpHandler>(data.pressed);
    // Both ends are compared after climbing to a click handler, so pressing a button's label and
    // releasing on its icon still clicks. Testing clickTarget first keeps two misses from matching
    // as null.
    if (allowClick && s.clickTarget && FindHandlerObject<IPointerClickHandler>(data.hit) == s.clickTarget.Get())
      clickObject = s.clickTarget.Get();
  } else {
    data.pressPosition = screen;
    // An up without a known press goes to whatever lies under the pointer and never clicks.
    upObject = FindHandlerObject<IPointerUpHandler>(data.hit);
  }
  s.down = false;
  s.position = screen;
  s.pressed.Reset();
  s.clickTarget.Reset();

  // The press is already cleared, and the handle guards against an up handler that destroys the
  // click target: the click is then dropped.
  Handle<SceneObject> click(clickObject);
  Execute<IPointerUpHandler>(upObject, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  if (click) {
    data.clickCount = 1;
    Execute<IPointerClickHandler>(click.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  }
}

}  // namespace engine
