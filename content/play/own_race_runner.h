#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "content/scenes/drift_race_track.h"

namespace engine {
class Runtime;
}

namespace content {

struct OwnRaceResult;
struct RaceRecord;

struct OwnRaceOptions {
  int laps = kDriftRaceTrackLaps;  // 1..6
  uint64_t seed = 1;
  std::string storePath;           // "" = the user's default store
  float frameDelta = 1.0f / 60.0f;
  float progressEvery = 5.0f;      // simulated seconds between progress lines; 0 = none
  std::string telemetry;           // CSV file of every car at every physics step; "" = none
  float rivalsAfterPlayer = 90.0f; // seconds the rivals get to finish once the player has
  std::string record;                  // the race's record; "" = none
  const RaceRecord* replay = nullptr;  // these hands and frame steps in place of the bot's
  bool scratchStore = false;           // RunOwnRace on a memory-only store
  // A window's part, as in RaceOptions.
  std::function<void(engine::Runtime&)> onPrepared;
  std::function<bool(engine::Runtime&)> beforeFrame;
  std::function<void(engine::Runtime&, const OwnRaceResult&)> afterRace;
};

struct OwnRaceCar {
  std::string name;
  bool player = false;
  int gridSlot = 0;                  // 0 = the front row's first
  int place = 0;                     // finishers by time, then the rest by progress
  float progress = 0.0f;             // route distance reached
  int lap = 0;                       // the tracker's CurrentLap
  std::optional<float> finishTime;   // seconds of game time; none = still racing
  float longestStall = 0.0f;         // seconds without progress once over the start line
  std::vector<float> lapTimes;       // seconds of each lap completed, the first from the green light
};

struct OwnRaceResult {
  int laps = 0;
  uint64_t seed = 0;
  std::optional<float> releaseTime;  // game time of the green light
  bool finished = false;             // the player's lap passed the race's laps
  std::string finalSentence;         // the HUD's, when the player finished
  std::string place;                 // the HUD's place then
  int topGear = 0;                   // the player's highest gear, 1..6
  float topKph = 0.0f;               // the player's highest KPH reading
  int marshalResets = 0;
  int earnedXP = 0;                  // the change of the XP balance over the race
  std::vector<OwnRaceCar> cars;      // car 0 is the player's
  double simSeconds = 0.0;
  double wallSeconds = 0.0;
  long frames = 0;
};

// On a runtime whose scene list holds "Drift_RaceTrack" with `options.laps` laps:
// loads it, puts the bot at the player's wheel and runs until the player has
// finished and the rivals have too (or run out of time). Progress lines show the
// HUD's texts. Empty (the reason in `error`) when the scene is not a race.
std::optional<OwnRaceResult> DriveOwnRace(engine::Runtime& runtime, const OwnRaceOptions& options,
                                          std::ostream& progress, std::string& error);

// The same in a runtime of its own, with the game's resources and scene list.
std::optional<OwnRaceResult> RunOwnRace(const OwnRaceOptions& options, std::ostream& progress, std::string& error);

// The options of the race a record was made of.
OwnRaceOptions OwnReplayOptions(const RaceRecord& record);

void PrintOwnRaceResult(const OwnRaceResult& result, std::ostream& out);
void PrintOwnRaceResultJson(const OwnRaceResult& result, std::ostream& out);

}  // namespace content
