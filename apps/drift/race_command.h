#pragma once
// `drift race`: a race headless, the bot at the wheel.
#include <string>

#include "command_line.h"
#include "content/play/race_runner.h"

struct RaceCommand {
  content::RaceOptions race;
  std::string scene;  // Drift_RaceTrack: the own race; a level's scene: that level
  bool json = false;
};

// The flags of a race, shared by `race` and `play`.
void AddRaceFlags(cli::Flags& flags, content::RaceOptions& race);

// A lap race's scene named with --scene is raced as its level, handed over the way the
// level select does: the scene alone has no laps, prizes or player to race. False (said)
// when it clashes with --level.
bool RaceLevelScene(std::string& scene, content::RaceOptions& race);

// The race `scene` names: the own race for Drift_RaceTrack, else a lap race.
content::RaceOptions RaceOptionsOf(const std::string& scene, const content::RaceOptions& race);

int RunRaceCommand(RaceCommand& command);
void AddRaceCommand(cli::CommandLine& commands);
