#pragma once
#include <string>
#include <optional>

// `drift report`: seeded races of every level at every AI level, run by
// `drift race` processes side by side, summed up in DIR/report.md.
struct ReportOptions {
  int races = 4;   // seeds per level and AI level
  int jobs = 0;    // 0 = the machine's cores
  std::optional<int> level;  // only this catalogue level
  std::string outDir;
  std::string driftBinary;  // this executable, run for each race
};

int RunBalanceReport(const ReportOptions& options);
