/*
 * Registers the tour command and runs it by copying the parsed arguments into the tour's options.
 */
#include "tour_command.h"

#include <iostream>
#include <memory>

#include "content/play/game_tour.h"

int RunTourCommand(const TourCommand& command) {
  content::TourOptions options;
  options.storePath = command.storePath;
  options.seed = command.seed;
  // Without a lap count on the command line, the default in TourOptions stays.
  options.laps = command.laps.value_or(options.laps);
  std::string error;
  const int rc = content::RunGameTour(options, std::cout, error);
  if (!error.empty()) cli::Say(error);
  return rc;
}

void AddTourCommand(cli::CommandLine& commands) {
  // The handler's copy of the pointer keeps the arguments alive after this function returns.
  auto command = std::make_shared<TourCommand>();
  commands
      .Command("tour", "the whole game headless: menus, shops and races, the bot at the wheel",
               [command] { return RunTourCommand(*command); })
      .Store(command->storePath)
      .Seed(command->seed)
      .Laps(command->laps, "laps of each lap race");
}
