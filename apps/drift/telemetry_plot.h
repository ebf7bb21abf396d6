#pragma once
#include <string>

#include "command_line.h"

// `drift plot`: pictures of a race's telemetry CSV in `outDir`. Returns the
// process exit code; says on stderr what went wrong.
int PlotTelemetry(const std::string& csvPath, const std::string& outDir);
void AddPlotCommand(cli::CommandLine& commands);
