/*
 * Turns SDL controller events into the engine's named buttons and reads sticks and triggers as
 * state. Handle keeps the list of open pads in step with plugging and unplugging and passes
 * presses on to Input; Steer, Throttle and Handbrake poll those same pads at the moment they are
 * called.
 */
#include "frontend/gamepad.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"

namespace frontend {

namespace {

constexpr float kDeadZone = 0.15f;

// -1..1 with the dead zone cut out, so a resting stick reads exactly 0.
float Shaped(Sint16 raw) {
  // The clamp is for -32768, which would come out just below -1.
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  if (std::fabs(v) < kDeadZone) return 0.0f;
  // Rescaled so the value grows from 0 at the zone's edge and still reaches 1: 0.5 gives 0.35 /
  // 0.85, about 0.41.
  return std::copysign((std::fabs(v) - kDeadZone) / (1.0f - kDeadZone), v);
}

const char* ButtonName(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "Submit";
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START: return "Cancel";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "NavigateUp";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "NavigateDown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "NavigateLeft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "NavigateRight";
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "Jump";
    default: return nullptr;
  }
}

}  // namespace

Gamepad::Gamepad() { init_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

Gamepad::~Gamepad() {
  // Pads are closed while their subsystem is still up.
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (init_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepad::Handle(const SDL_Event& e, engine::Input& input) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      // On removal SDL gives an instance id, on arrival a device index, so the pad is found
      // through its joystick's id.
      std::erase_if(pads_, [&](SDL_GameController* pad) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != e.cdevice.which) return false;
        SDL_GameControllerClose(pad);
        return true;
      });
      if (pads_.empty()) ReleaseAll(input);  // a pad pulled mid-corner lets go
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      if (const char* name = ButtonName(e.cbutton.button)) input.PressButton(name);
      return true;
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name = ButtonName(e.cbutton.button)) input.ReleaseButton(name);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      return true;  // read as state each frame
    default:
      return false;
  }
}

float Gamepad::Steer() const {
  float steer = 0.0f;
  for (SDL_GameController* pad : pads_) {
    const float v = Shaped(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    // The pad pushed furthest wins: -0.4 and 0.7 give 0.7.
    if (std::fabs(v) > std::fabs(steer)) steer = v;
  }
  return steer;
}

float Gamepad::Throttle() const {
  float throttle = 0.0f;
  for (SDL_GameController* pad : pads_) {
    // Both triggers at once subtract: right at 1 and left shaped to 0.41 leave 0.59.
    const float v = std::max(0.0f, Shaped(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT))) -
                    std::max(0.0f, Shaped(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
    if (std::fabs(v) > std::fabs(throttle)) throttle = v;
  }
  return throttle;
}

bool Gamepad::Handbrake() const {
  for (SDL_GameController* pad : pads_)
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_X) ||
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER))
      return true;
  return false;
}

void Gamepad::ReleaseAll(engine::Input& input) {
  // Has to list each name ButtonName can return, or that button would stay pressed.
  for (const char* name : {"Submit", "Cancel", "NavigateUp", "NavigateDown", "NavigateLeft", "NavigateRight", "Jump"})
    input.ReleaseButton(name);
}

}  // namespace frontend
