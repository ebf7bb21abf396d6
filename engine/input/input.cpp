/*
 * Holds input state that writers push in through the press, release, axis and touch calls and that
 * game code polls. Buttons, keys and mouse buttons share one small switch record: its held flag
 * lasts until release, while its down and up flags last until OnEndFrame clears them. A frame's
 * input therefore has to arrive before its readers run, and OnEndFrame has to come after them.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace engine {

namespace {
size_t Index(KeyCode key) { return static_cast<size_t>(key); }
// Count is excluded because keys_ has exactly Count entries, so the last usable index is Count -
// 1.
bool ValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
}  // namespace

void Input::SetAxis(std::string_view name, float value) {
  // The map's transparent comparator looks the view up directly; a std::string is built only when
  // a name is first set.
  if (auto it = axes_.find(name); it != axes_.end())
    it->second = value;
  else
    axes_.emplace(std::string(name), value);
}

float Input::GetAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it != axes_.end() ? it->second : 0.0f;
}

void Input::PressButton(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Switch{}).first;
  it->second.Press();
}

void Input::ReleaseButton(std::string_view name) {
  // Releasing a name that was never pressed adds no entry and raises no up flag.
  if (auto it = buttons_.find(name); it != buttons_.end()) it->second.Release();
}

const Input::Switch* Input::FindButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() ? &it->second : nullptr;
}

bool Input::GetButton(std::string_view name) const {
  const Switch* s = FindButton(name);
  return s && s->held;
}
bool Input::GetButtonDown(std::string_view name) const {
  const Switch* s = FindButton(name);
  return s && s->down;
}
bool Input::GetButtonUp(std::string_view name) const {
  const Switch* s = FindButton(name);
  return s && s->up;
}

void Input::PressKey(KeyCode key) {
  if (ValidKey(key)) keys_[Index(key)].Press();
}
void Input::ReleaseKey(KeyCode key) {
  if (ValidKey(key)) keys_[Index(key)].Release();
}
bool Input::GetKey(KeyCode key) const { return ValidKey(key) && keys_[Index(key)].held; }
bool Input::GetKeyDown(KeyCode key) const { return ValidKey(key) && keys_[Index(key)].down; }
bool Input::GetKeyUp(KeyCode key) const { return ValidKey(key) && keys_[Index(key)].up; }

bool Input::AnyKey() const {
  auto held = [](const Switch& s) { return s.held; };
  // Named buttons and touches don't count here, only keys and mouse buttons.
  return std::any_of(keys_.begin(), keys_.end(), held) || std::any_of(mouse_.begin(), mouse_.end(), held);
}

bool Input::AnyKeyDown() const {
  auto down = [](const Switch& s) { return s.down; };
  return std::any_of(keys_.begin(), keys_.end(), down) || std::any_of(mouse_.begin(), mouse_.end(), down);
}

void Input::PressMouse(int button) {
  if (button >= 0 && button < kMouseButtons) mouse_[static_cast<size_t>(button)].Press();
}
void Input::ReleaseMouse(int button) {
  if (button >= 0 && button < kMouseButtons) mouse_[static_cast<size_t>(button)].Release();
}
bool Input::GetMouseButton(int button) const {
  return button >= 0 && button < kMouseButtons && mouse_[static_cast<size_t>(button)].held;
}
bool Input::GetMouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtons && mouse_[static_cast<size_t>(button)].down;
}
bool Input::GetMouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtons && mouse_[static_cast<size_t>(button)].up;
}

Touch* Input::FindTouch(int fingerId) {
  for (auto& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

// A finger that ends and lands again within one frame reuses its entry, so ids stay unique and the
// Ended phase is overwritten.
void Input::BeginTouch(int fingerId, Vec2 position) {
  Touch* t = FindTouch(fingerId);
  if (!t) {
    touches_.push_back({});
    t = &touches_.back();
  }
  *t = Touch{fingerId, position, Vec2(), TouchPhase::Began};
}

void Input::MoveTouch(int fingerId, Vec2 position) {
  Touch* t = FindTouch(fingerId);
  if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
  t->deltaPosition = t->deltaPosition + (position - t->position);  // several moves in one frame add up
  t->position = position;
  // A touch begun this frame stays Began so readers don't miss its start: begun at (0,0) and moved
  // to (3,0), it reads Began with a delta of (3,0).
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::EndTouch(int fingerId) {
  // The entry stays listed so readers can see the Ended phase until OnEndFrame erases it.
  if (Touch* t = FindTouch(fingerId)) t->phase = TouchPhase::Ended;
}

void Input::CancelTouch(int fingerId) {
  if (Touch* t = FindTouch(fingerId)) t->phase = TouchPhase::Canceled;
}

void Input::ResetInputAxes() {
  for (auto& [name, value] : axes_) value = 0.0f;
  // Assigning a fresh Switch leaves up false, so a reset, unlike ReleaseButton, reports no
  // release.
  for (auto& [name, s] : buttons_) s = Switch{};
  keys_.fill(Switch{});
  mouse_.fill(Switch{});
  touches_.clear();
}

void Input::OnEndFrame() {
  for (auto& [name, s] : buttons_) s.EndFrame();
  for (auto& s : keys_) s.EndFrame();
  for (auto& s : mouse_) s.EndFrame();
  // Finished touches must go before the loop below, which would turn them Stationary and keep them
  // listed.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2();
  }
  mouseScrollDelta = Vec2();
}

}  // namespace engine
