/*
 * Turns a race record into race options and runs them through the same content::RunRace as a live
 * race. When a window opens, WindowRace attaches to the options before the run and the printing
 * here is skipped; otherwise the result is printed at the end. Every change to the options has to
 * come before RunRace.
 */
#include "replay_command.h"

#include <iostream>
#include <memory>

#include "content/play/race_record.h"
#include "content/play/race_runner.h"
#include "game_window.h"
#include "window_race.h"

int RunReplay(const ReplayCommand& command) {
  std::string error;
  const auto record = content::RaceRecord::Load(command.file, error);
  if (!record) return cli::Fail(error);
  content::RaceOptions options = content::ReplayOptions(*record);
  if (!command.storePath.empty()) {
    options.scratchStore = false;
    options.storePath = command.storePath;
  }
  if (command.json) options.progressEvery = 0.0f;

  bool shown = false;
  // Both live until the function returns, past the end of RunRace. `show` keeps a raw pointer to
  // the window, so it is declared second and destroyed first.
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
      cli::Say("no window (" + (error.empty() ? std::string("no display") : error) + "); replaying headless instead");
      // Emptied so that a window that failed to open is not reported as the race's failure further
      // down.
      error.clear();
    }
  }

  auto result = content::RunRace(options, std::cout, error);
  if (result && !shown) {
    if (command.json) content::PrintResultJson(*result, std::cout);
    else content::PrintResult(*result, std::cout);
  }
  if (!result) return cli::Fail(error.empty() ? "the record's race could not start" : error);
  return content::RaceExitCode(*result);
}

void AddReplayCommand(cli::CommandLine& commands) {
  auto command = std::make_shared<ReplayCommand>();
  commands
      .Command("replay", "a recorded race (drift race --record) run again from its record",
               [command] { return RunReplay(*command); })
      .Input("file", command->file, "the record", "FILE")
      .Switch("--json", command->json, "the results as JSON")
      .Switch("--window", command->window, "show it in the window")
      .Store(command->storePath, "race on this progress file (default: a scratch store)");
}
