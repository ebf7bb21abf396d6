#include "window_race.h"

#include <cstdio>
#include <iostream>

#include "engine/scene/runtime.h"
#include "frontend/race_window.h"
#include "game_window.h"

namespace {

// At the finish: the picture, or the window left to the player at the race's step.
void Finish(const WindowRace& race, engine::Runtime& runtime, float step) {
  if (!race.screenshot.empty()) {
    if (!race.window->SaveScreenshot(race.screenshot))
      std::fprintf(stderr, "drift: cannot write %s\n", race.screenshot.c_str());
  } else {
    race.window->Run(runtime, step);
  }
  runtime.onRender = nullptr;
}

}  // namespace

void WindowRace::Attach(content::RaceOptions& options) {
  options.progressEvery = 0.0f;
  frontend::ShowRaceInWindow(*window, options, screenshot.empty());
  options.afterRace = [this, step = options.frameDelta](engine::Runtime& runtime, const content::RaceResult& result) {
    if (json) content::PrintResultJson(result, std::cout);
    else content::PrintResult(result, std::cout);
    std::cout << std::flush;
    Finish(*this, runtime, step);
  };
}
