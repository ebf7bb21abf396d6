#pragma once
#include <SDL.h>

#include <vector>

namespace engine {
class Input;
}

namespace frontend {

// Game controllers through SDL's game controller API, any number plugged in or out
// while the game runs. Driving: left stick steers, right trigger is the throttle,
// left trigger the brake, X or the right shoulder the handbrake. Menus: the D-pad
// moves the selection ("Navigate..." buttons), A presses it ("Submit"), B goes back
// and Start pauses (both "Cancel", as Escape).
class Gamepad {
 public:
  Gamepad();
  ~Gamepad();
  Gamepad(const Gamepad&) = delete;
  Gamepad& operator=(const Gamepad&) = delete;

  // Takes a controller event (true) or leaves it (false).
  bool Handle(const SDL_Event& e, engine::Input& input);
  // The axes of the pads now: 0 inside the dead zone or with no pad.
  float Steer() const;
  float Throttle() const;  // -1 full brake .. 1 full throttle
  bool Handbrake() const;
  bool Connected() const { return !pads_.empty(); }
  void ReleaseAll(engine::Input& input);

 private:
  bool init_ = false;
  std::vector<SDL_GameController*> pads_;
};

}  // namespace frontend
