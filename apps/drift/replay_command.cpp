#include "replay_command.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "content/play/race_record.h"
#include "content/play/race_runner.h"
#include "game_window.h"
#include "window_race.h"

int RunReplay(const ReplayCommand& command) {
  std::string error;
  const auto record = content::RaceRecord::Load(command.file, error);
  if (!record) {
    std::fprintf(stderr, "drift: %s\n", error.c_str());
    return 2;
  }
  content::RaceOptions options = content::ReplayOptions(*record);
  if (!command.storePath.empty()) {
    options.scratchStore = false;
    options.storePath = command.storePath;
  }
  if (command.json) options.progressEvery = 0.0f;

  bool shown = false;
  std::unique_ptr<GameWindow> window;
  WindowRace show;
  if (command.window) {
    DriftWindowOptions windowOptions{};
    windowOptions.keyboardAxes = false;  // the record's hands drive
    window = frontend::DisplayAnnounced() ? GameWindow::Open(windowOptions, error) : nullptr;
    if (window) {
      show.window = window.get();
      show.json = command.json;
      show.Attach(options);
      shown = true;
    } else {
      std::fprintf(stderr, "drift: no window (%s); replaying headless instead\n",
                   error.empty() ? "no display" : error.c_str());
      error.clear();
    }
  }

  auto result = content::RunRace(options, std::cout, error);
  if (result && !shown) {
    if (command.json) content::PrintResultJson(*result, std::cout);
    else content::PrintResult(*result, std::cout);
  }
  const bool finished = result && result->finished;
  if (!result) error = error.empty() ? "the record's race could not start" : error;
  if (!error.empty()) {
    std::fprintf(stderr, "drift: %s\n", error.c_str());
    return 2;
  }
  return finished ? 0 : 1;
}
