#pragma once
// One runner for both kinds of race: a lap race of the level catalogue and the own
// race (the game's own four cars on the route track). The options and the result share
// what both kinds have; each kind has its own part.
#include <cstdint>
#include <functional>
#include <iosfwd>

#include <nlohmann/json_fwd.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/play/race_bot.h"
#include "content/play/race_record.h"
#include "content/play/slide_clock.h"

namespace engine {
class Runtime;
class Store;
}

namespace content {

struct RaceResult;

// A full grid is 64 cars: the player and 63 AI cars (the off-road spawner's among them).
constexpr int kMaxAICars = 63;

struct LapRaceOptions {
  std::optional<int> level;   // catalogue index; default: "LastLevel"
  std::string character;      // "" = the stored choice (the first character if none)
  int aiCars = 3;             // 0..kMaxAICars
  std::string difficulty;     // "easy", "normal", "hard", "expert"; "" = the level file's
  bool offroadSpawner = true;
  bool waitForAll = false;    // race on after the finish screen until every car is through
  // The player-bot's driver; none = drawn from the seed.
  std::optional<float> botSkill;
  std::optional<BotStyle> botStyle;
};

struct OwnRaceOptions {
  float rivalsAfterPlayer = 90.0f;  // seconds the rivals get to finish once the player has
};

struct RaceOptions {
  RaceKind kind = RaceKind::Lap;
  std::optional<int> laps;    // LevelSO::kMinLaps..kMaxLaps; default: the level's own (a lap race) or kOwnRaceLaps
  uint64_t seed = 1;
  std::string storePath;      // "" = the user's default store
  float frameDelta = 1.0f / 60.0f;
  float progressEvery = 5.0f;  // simulated seconds between progress lines; 0 = none
  std::string telemetry;      // CSV file of every car at every physics step; "" = none
  std::string record;                   // the race's record (frame steps and the player's hands); "" = none
  const RaceRecord* replay = nullptr;   // these hands and frame steps in place of the bot's
  bool scratchStore = false;            // a memory-only store (a lap race's seeded from the replay's header)
  LapRaceOptions lap;
  OwnRaceOptions own;
  std::function<void(engine::Runtime&)> onFrame;  // after every race frame (tests watch the cars)
  // A window's part in the race; headless leaves them empty. onPrepared: before the race
  // starts (screen size, drawing); beforeFrame: its events, before every frame (false:
  // the player closed it); afterRace: once the results are in, the runtime still alive.
  std::function<void(engine::Runtime&)> onPrepared;
  std::function<bool(engine::Runtime&)> beforeFrame;
  std::function<void(engine::Runtime&, const RaceResult&)> afterRace;
};

struct RaceRow {
  int place = 0;
  std::string driver;
  std::optional<float> time;  // seconds, as the finish screen shows it; none = "DNF"
  std::string timeText;       // as the finish screen shows it
  std::optional<float> finishTime;  // when it crossed the line, after the finish screen too (--wait-all)
  bool player = false;
  std::string car;            // the car model (its character, and what the off-road spawner made of it); "" if unknown
  int gridSlot = -1;          // where it started, 0 = pole; -1 = unknown
  std::optional<float> skill, aggression;  // its AI driver's, drawn from the seed; none for the player
  std::string style;          // its AI driver's: "grip" or "drift"; "" for the player
  std::vector<float> lapTimes;  // seconds of each lap it completed
  int resets = 0;             // times it was put back on the road
  CarSlides slides;           // with the drift points its scorer banked (the player's, or an AI car's own)
};

struct LapRaceResult {
  int level = 0;
  std::string levelName;
  float aiLevel = 0.0f;   // 0 easy .. 1 expert, what the AI drivers' skill is drawn around
  std::vector<RaceRow> rows;
  int playerPlace = 0;
  float botSkill = 0.0f;               // the player-bot's driver, drawn from the seed or given
  BotStyle botStyle = BotStyle::Mixed;
  int driftPoints = 0;
  int prize = 0;
  int cash = 0;
  int resets = 0;  // cars put back on the road, all rows together
};

struct OwnRaceCar {
  std::string name;
  bool player = false;
  int gridSlot = -1;                 // 0 = the front row's first; -1 = unknown
  int place = 0;                     // finishers by time, then the rest by progress
  float progress = 0.0f;             // route distance reached
  int lap = 0;                       // the tracker's CurrentLap
  std::optional<float> finishTime;   // seconds of game time; none = still racing
  float longestStall = 0.0f;         // seconds without progress once over the start line
  std::vector<float> lapTimes;       // seconds of each lap completed, the first from the green light
  CarSlides slides;                  // no drift points: the own race has no drift scorer
  std::vector<float> resetsAt;       // metres into the lap of each marshal reset
  int contacts = 0;                  // touches of another car
};

struct OwnRaceResult {
  std::optional<float> releaseTime;  // game time of the green light
  std::string finalSentence;         // the HUD's, when the player finished
  std::string place;                 // the HUD's place then
  int topGear = 0;                   // the player's highest gear, 1..6
  float topKph = 0.0f;               // the player's highest KPH reading
  int marshalResets = 0;
  std::vector<OwnRaceCar> cars;      // car 0 is the player's
};

struct RaceResult {
  RaceKind kind = RaceKind::Lap;
  int laps = 0;
  uint64_t seed = 0;
  bool finished = false;  // the player reached the finish
  int earnedXP = 0;       // what the race paid, prizes aside
  bool saved = true;      // the progress reached the store file
  bool scratch = false;   // raced on a scratch store (a replay): nothing was meant to be saved
  bool outputsWritten = true;  // the telemetry and record asked for are in place
  double simSeconds = 0.0;
  double wallSeconds = 0.0;
  long frames = 0;
  LapRaceResult lap;
  OwnRaceResult own;
};

// The player's progress store at `path`, or at the default place when empty. An
// explicit path that cannot be used gives nullptr (reason in `error`); an
// unusable default runs memory-only and logs that progress is not being saved.
std::unique_ptr<engine::Store> OpenProgressStore(const std::string& path, std::string& error);

// Sets a runtime up with the game's resources, templates and scene list.
void PrepareGame(engine::Runtime& runtime);

struct RaceStart {
  int level = 0;
  std::string levelName;
  int laps = 0;
  int prizes[3] = {0, 0, 0};
};

// On a prepared runtime: adds the scene list, checks a lap race's options against the
// level catalogue and the saved progress, then hands the race over the way the level
// select screen does and asks for the level's scene. Empty on bad options.
std::optional<RaceStart> StartRace(engine::Runtime& runtime, const RaceOptions& options, std::string& error);

// What a record of the race says of it: a lap race StartRace set up (`lapStart`), or
// the own race (no start).
RaceRecordHeader RecordHeaderOf(const RaceOptions& options, const RaceStart* lapStart);
// Opens options.telemetry when it names a file; false, with the reason in `error`.
bool OpenTelemetry(engine::Runtime& runtime, const RaceOptions& options, std::string& error);
// Closes the race's telemetry and record; each that could not be written whole says so,
// and the answer is false.
bool CloseRaceFiles(engine::Runtime& runtime);

// Plays one race headless, in a runtime of its own, as the game's screens would start
// it, with a bot at the player's wheel. Progress lines go to `progress`. Empty on bad
// options (the reason in `error`).
std::optional<RaceResult> RunRace(const RaceOptions& options, std::ostream& progress, std::string& error);

// The options of the race a record was made of: its header drives them.
RaceOptions ReplayOptions(const RaceRecord& record);

void PrintResult(const RaceResult& result, std::ostream& out);
// A car's slides as the fields of its row in the json: slideSeconds, effectSeconds, driftPoints.
void AddSlidesJson(const CarSlides& slides, nlohmann::json& row);
void PrintResultJson(const RaceResult& result, std::ostream& out);

// "Simulated S s in W s of wall time (Fx real time)", for both kinds of race; a race
// paced to the clock (in a window) reads about 1x, not 0x.
void PrintPace(double simSeconds, double wallSeconds, std::ostream& out);
// The last lines of a result: progress that was not saved, an output that was not written.
void PrintUnsaved(const RaceResult& result, std::ostream& out);
// A race's exit code: 0 finished, 1 not finished, kExitNotSaved when its progress did not
// reach the store, kExitNotWritten when a telemetry or record file could not be written.
inline constexpr int kExitNotSaved = 3;
inline constexpr int kExitNotWritten = 4;
int RaceExitCode(const RaceResult& result);

}  // namespace content
