#pragma once
#include <string>

#include "command_line.h"

struct ReplayCommand {
  std::string file;
  bool json = false;
  bool window = false;    // shown in the window (headless where none can be opened)
  std::string storePath;  // "" = a scratch store seeded from the record
};

// `drift replay FILE`: the recorded race run again from its header and the recorded
// hands, printed as `drift race` prints it. 2 when the file is not a good record.
int RunReplay(const ReplayCommand& command);
void AddReplayCommand(cli::CommandLine& commands);
