#pragma once
// `drift tour`: the whole game headless from its first screen, the bot tapping and steering.
#include <cstdint>
#include <optional>
#include <string>

#include "command_line.h"

struct TourCommand {
  std::string storePath;  // "" = the player's own
  std::uint64_t seed = 1;
  std::optional<int> laps;
};

int RunTourCommand(const TourCommand& command);
void AddTourCommand(cli::CommandLine& commands);
