#pragma once
// The own race's part of the race runner (race_runner.h): the game's own four cars on
// the route track, the bot at the player's wheel.
#include <iosfwd>
#include <optional>
#include <string>

#include "content/play/race_runner.h"

namespace content {

// On a runtime whose scene list holds "Drift_RaceTrack" with the options' laps: loads
// it, puts the bot at the player's wheel and runs until the player has finished and the
// rivals have too (or run out of time). Progress lines show the HUD's texts. Empty (the
// reason in `error`) when the scene is not a race. RunRace closes the telemetry and the
// record afterwards.
std::optional<RaceResult> DriveOwnRace(engine::Runtime& runtime, const RaceOptions& options, std::ostream& progress,
                                       std::string& error);

void PrintOwnRaceResult(const RaceResult& result, std::ostream& out);
void PrintOwnRaceResultJson(const RaceResult& result, std::ostream& out);

}  // namespace content
