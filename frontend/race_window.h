#pragma once
// A race run shown in the window. The race runners' options (a lap race's and the own
// cars' race's) share the hooks used here, so this stays a template and the frontend
// needs nothing of the game.
#include "engine/app/application.h"
#include "engine/scene/runtime.h"

namespace frontend {

// The window's events pumped before every frame of the race at the race's own frame
// step (options.frameDelta, the headless step, so the same seed races the same), its
// drawing at every frame, paced to real time unless `paced` is false.
// `Window` is the frontend's own window or the game's window from the module: both
// pump, render and wait alike.
template <class Window, class RaceOptions>
void ShowRaceInWindow(Window& window, RaceOptions& options, bool paced) {
  const float step = options.frameDelta;
  options.onPrepared = [&window, step](engine::Runtime& runtime) {
    runtime.Service<engine::Application>().allowExternalOpen = true;
    window.PumpEvents(runtime, step);  // the screen size, before the scene is built
    runtime.onRender = [&window, &runtime] { window.Render(runtime); };
  };
  options.beforeFrame = [&window, step, paced](engine::Runtime& runtime) {
    if (paced) window.WaitForFrame(runtime);
    return window.PumpEvents(runtime, step);
  };
}

}  // namespace frontend
