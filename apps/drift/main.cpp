// The game executable: a headless race with a bot at the wheel, the game in a
// window, the whole game toured headless, and the tools around them; one file a command.
#include "balance_report.h"
#include "command_line.h"
#include "menu_demo_command.h"
#include "play_command.h"
#include "race_command.h"
#include "replay_command.h"
#include "telemetry_plot.h"
#include "tour_command.h"

int main(int argc, char** argv) {
  // Plain `drift` plays: in a window where there is a display, headless otherwise.
  if (argc < 2) {
    PlayCommand game;
    game.wholeGame = true;
    return cli::ResourcesFound() ? RunPlayCommand(game) : 2;
  }
  cli::CommandLine commands("The drift racing game.",
                            "Without a command, drift plays the game: in a window where there is a display, else the tour.");
  AddRaceCommand(commands);
  AddPlayCommand(commands);
  AddTourCommand(commands);
  AddPlotCommand(commands);
  AddReportCommand(commands);
  AddReplayCommand(commands);
  AddMenuDemoCommand(commands);
  return commands.Run(argc, argv);
}
