#pragma once
// `drift play`: the game in a window (a headless race without a display); plain `drift`
// plays the whole game from its first screen.
#include <string>
#include <vector>

#include "command_line.h"
#include "content/play/race_runner.h"
#include "engine/core/math.h"

struct PlayCommand {
  content::RaceOptions race;
  std::string scene;                 // the scene to open instead of a race
  bool bot = false;                  // the bot drives
  bool touch = false;                // on-screen driving pads from the start
  std::string screenshot;            // picture of the finish screen (or of the scene), then exit
  std::vector<engine::Vec2> clicks;  // taps before the screenshot
  bool wholeGame = false;            // plain `drift`: the game from its first screen
};

int RunPlayCommand(PlayCommand& command);
void AddPlayCommand(cli::CommandLine& commands);
