// A seeded race of the web build under node, its results as the desktop's `drift race
// --json` prints them, to set the two side by side:
//   node drift_race.js LEVEL LAPS AI SEED
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "content/play/race_runner.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: drift_race LEVEL LAPS AI SEED\n");
    return 2;
  }
  setenv("DRIFT_RESOURCES", "/resources", 0);
  content::RaceOptions options;
  options.lap.level = std::atoi(argv[1]);
  options.laps = std::atoi(argv[2]);
  options.lap.aiCars = std::atoi(argv[3]);
  options.seed = std::strtoull(argv[4], nullptr, 10);
  options.scratchStore = true;
  options.progressEvery = 0.0f;
  std::string error;
  auto result = content::RunRace(options, std::cerr, error);
  if (!result) {
    std::fprintf(stderr, "drift_race: %s\n", error.c_str());
    return 2;
  }
  content::PrintResultJson(*result, std::cout);
  return 0;
}
