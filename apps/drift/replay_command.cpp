#include "replay_command.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "content/play/own_race_runner.h"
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
  const bool lapRace = record->header.kind == content::RaceKind::Lap;
  content::RaceOptions lap;
  content::OwnRaceOptions own;
  if (lapRace) lap = content::ReplayOptions(*record);
  else own = content::OwnReplayOptions(*record);
  if (!command.storePath.empty()) {
    lap.scratchStore = own.scratchStore = false;
    lap.storePath = own.storePath = command.storePath;
  }
  if (command.json) lap.progressEvery = own.progressEvery = 0.0f;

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
      if (lapRace) show.Attach(lap);
      else show.Attach(own);
      shown = true;
    } else {
      std::fprintf(stderr, "drift: no window (%s); replaying headless instead\n",
                   error.empty() ? "no display" : error.c_str());
      error.clear();
    }
  }

  bool finished = false;
  if (lapRace) {
    auto result = content::RunRace(lap, std::cout, error);
    if (result && !shown) {
      if (command.json) content::PrintResultJson(*result, std::cout);
      else content::PrintResult(*result, std::cout);
    }
    finished = result && result->finished;
    if (!result) error = error.empty() ? "the record's race could not start" : error;
  } else {
    auto result = content::RunOwnRace(own, std::cout, error);
    if (result && !shown) {
      if (command.json) content::PrintOwnRaceResultJson(*result, std::cout);
      else content::PrintOwnRaceResult(*result, std::cout);
    }
    finished = result && result->finished;
    if (!result) error = error.empty() ? "the record's race could not start" : error;
  }
  if (!error.empty()) {
    std::fprintf(stderr, "drift: %s\n", error.c_str());
    return 2;
  }
  return finished ? 0 : 1;
}
