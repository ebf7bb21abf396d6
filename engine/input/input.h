#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/scene/runtime.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// Input state of the current frame, written by a frontend, a bot or a test and read
// by game code. "Down" and "up" flags hold for the frame in which they happened: the
// end of every frame clears them, ended touches go and others become stationary.
class Input : public RuntimeService {
 public:
  // Named axes ("Horizontal", "Vertical", ...): 0 for an axis never set.
  void SetAxis(std::string_view name, float value);
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const { return GetAxis(name); }

  // Named buttons ("Jump", "Submit", ...).
  void PressButton(std::string_view name);
  void ReleaseButton(std::string_view name);
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;

  // Keys. Pressing a held key (key repeat) is not a new down.
  void PressKey(KeyCode key);
  void ReleaseKey(KeyCode key);
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool AnyKey() const;
  bool AnyKeyDown() const;

  // Mouse / pointer: button 0 left, 1 right, 2 middle.
  void SetPointer(Vec2 position) { mousePosition_ = position; }
  Vec2 MousePosition() const { return mousePosition_; }
  void PressMouse(int button = 0);
  void ReleaseMouse(int button = 0);
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 mouseScrollDelta;

  // Touches.
  void BeginTouch(int fingerId, Vec2 position);
  void MoveTouch(int fingerId, Vec2 position);
  void EndTouch(int fingerId);
  void CancelTouch(int fingerId);
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(index); }
  const std::vector<Touch>& Touches() const { return touches_; }
  bool touchSupported = false;
  bool multiTouchEnabled = true;

  // Device tilt for mobile steering.
  Vec3 acceleration;

  // Releases everything (focus lost, scene reset).
  void ResetInputAxes();

  void OnEndFrame() override;

 private:
  struct Switch {
    bool held = false, down = false, up = false;
    void Press() {
      if (!held) down = true;
      held = true;
    }
    void Release() {
      if (held) up = true;
      held = false;
    }
    void EndFrame() { down = up = false; }
  };
  static constexpr int kMouseButtons = 3;
  const Switch* FindButton(std::string_view name) const;
  Touch* FindTouch(int fingerId);

  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, Switch, std::less<>> buttons_;
  std::array<Switch, static_cast<size_t>(KeyCode::Count)> keys_{};
  std::array<Switch, kMouseButtons> mouse_{};
  Vec2 mousePosition_;
  std::vector<Touch> touches_;
};

}  // namespace engine
