#pragma once
#include <SDL.h>

#include "engine/input/key_code.h"

namespace frontend {

// Physical key to the engine's key code (KeyCode::None for keys the engine has no code for).
engine::KeyCode KeyCodeFromScancode(SDL_Scancode scancode);

// SDL counts y down from the top of the window, the engine up from the bottom.
inline float EngineY(float sdlY, int screenHeight) { return static_cast<float>(screenHeight) - sdlY; }

}  // namespace frontend
