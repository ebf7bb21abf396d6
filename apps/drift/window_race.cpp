/*
 * Connects a headless race to the game window. Attach changes the race's options beforehand and
 * installs a hook that prints the results, then either saves a picture or keeps the window
 * running.
 */
#include "window_race.h"

#include <iostream>

#include "command_line.h"
#include "engine/scene/runtime.h"
#include "frontend/race_window.h"
#include "game_window.h"

namespace {

// At the finish: the picture, or the window left to the player at the race's step.
void Finish(const WindowRace& race, engine::Runtime& runtime, float step) {
  if (!race.screenshot.empty()) {
    SaveScreenshot(*race.window, race.screenshot);
  } else {
    race.window->Run(runtime, step);
  }
  runtime.onRender = nullptr;
}

}  // namespace

// The hook holds `this`, so the WindowRace must outlive the race. frameDelta is copied here and
// has to be set before the call.
void WindowRace::Attach(content::RaceOptions& options) {
  options.progressEvery = 0.0f;
  frontend::ShowRaceInWindow(*window, options, screenshot.empty());
  options.afterRace = [this, step = options.frameDelta](engine::Runtime& runtime, const content::RaceResult& result) {
    if (json) content::PrintResultJson(result, std::cout);
    else content::PrintResult(result, std::cout);
    // Flushed first because the window may stay open for long afterwards.
    std::cout << std::flush;
    Finish(*this, runtime, step);
  };
}

void DrawFrames(GameWindow& window, engine::Runtime& runtime, const std::function<bool()>& done) {
  constexpr float kStep = 1.0f / 60.0f;
  runtime.onRender = [&] { window.Render(runtime); };
  while (!done() && window.PumpEvents(runtime, kStep)) runtime.Frame(kStep);
  // The callback refers to this function's parameters, so it must not outlast the call.
  runtime.onRender = nullptr;
}

bool SaveScreenshot(GameWindow& window, const std::string& path) {
  if (window.SaveScreenshot(path)) return true;
  cli::Say("cannot write " + path);
  return false;
}
