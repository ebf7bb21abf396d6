/*
 * Translates SDL's physical key positions into engine key codes, by offset for the letter, digit
 * and function key runs and by a switch for single keys.
 */
#include "frontend/keyboard.h"

namespace frontend {

using engine::KeyCode;

// The offset runs rely on both enums listing their keys in the same unbroken order: SDL_SCANCODE_C
// lies 2 past SDL_SCANCODE_A, so it becomes KeyCode::A + 2. Reordering KeyCode would silently
// remap keys.
KeyCode KeyCodeFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
  // SDL orders the digit row 1..9 then 0.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
  // Zero follows 9 in SDL's row, so the offset from Alpha1 cannot serve it.
  if (s == SDL_SCANCODE_0) return KeyCode::Alpha0;
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_RETURN:
    // The keypad's Enter shares Return's code, so callers cannot tell the two apart.
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

}  // namespace frontend
