#pragma once
// A race shown in the window at the headless race's fixed frame step, so that a seed
// (or a record) gives the same race on screen as without one; and the window's pictures.
#include <functional>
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

// Frames at 60 Hz, each drawn, until `done` says so or the window is closed.
void DrawFrames(GameWindow& window, engine::Runtime& runtime, const std::function<bool()>& done);
// The window's picture as it stands; false (said in one line) when it cannot be written.
bool SaveScreenshot(GameWindow& window, const std::string& path);
