#pragma once
// A race shown in the window at the headless race's fixed frame step, so that a seed
// (or a record) gives the same race on screen as without one.
#include <string>

#include "content/play/race_runner.h"

class GameWindow;

struct WindowRace {
  GameWindow* window = nullptr;
  // Taken once the finish screen shows, then the run ends; without one the window stays
  // open on the finish screen (restart, menu) until it is closed.
  std::string screenshot;
  bool json = false;  // the results as JSON
  // Hooks the window into a race's options (frontend::ShowRaceInWindow) and prints the
  // results at the finish.
  void Attach(content::RaceOptions& options);
};
