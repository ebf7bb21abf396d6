#pragma once
#include <string>
#include <optional>
#include <vector>

#include "command_line.h"

// `drift report`: seeded races of every level at every AI level, and of the
// race of the game's own cars, run by `drift race` processes side by side,
// summed up in DIR/report.md with its plots beside it.
struct ReportOptions {
  int races = 4;   // seeds per level and AI level, and of the own race
  int jobs = 0;    // 0 = the machine's cores
  // Which races: the lap races of this catalogue level, the own race (`scene`
  // Drift_RaceTrack); neither given, all of them.
  std::optional<int> level;
  std::string scene;
  std::string outDir;
  std::string shard;                   // "K/N": only that share of the races, written as a shard file
  std::string compare;                 // an earlier report's folder to compare with
  std::vector<std::string> mergeDirs;  // `report merge`: folders of shard files
  std::string driftBinary;             // this executable, run for each race
};

int RunBalanceReport(const ReportOptions& options);
void AddReportCommand(cli::CommandLine& commands);
