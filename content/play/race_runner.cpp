/*
 * Runs a whole race from options to printed result, with a bot or a recorded driver at the wheel.
 * RunRace opens a store, builds a runtime on it, drives the lap race or hands over to the own-race
 * runner, then closes the output files and flushes the store. The lap race goes through StartRace
 * for checks and hand-over, runs one frame so the cars exist, and then loops while gathering
 * per-car data in lists that share the lap clock's order. Those lists are joined to the race
 * manager's finish lines by entry number. The print functions and the exit code work from the
 * finished result alone.
 */
#include "content/play/race_runner.h"

#include "content/visuals/surface_textures.h"
#include "content/play/own_race_runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

#include <nlohmann/json.hpp>

#include "content/art/game_art.h"
#include "content/play/race_bot.h"
#include "content/scenes/race_entry.h"
#include "game/race/lap_clock.h"
#include "content/scenes/race_hud.h"
#include "content/play/race_record.h"
#include "content/scenes/race_scene.h"
#include "content/play/race_telemetry.h"
#include "content/resource_root.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/drift/drift_manager.h"
#include "game/progression/level_so.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "game/state/xp_text.h"
#include "game/vehicles/player_spawn_point.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_registry.h"
#include "vehicle_kit/player_registry.h"

namespace content {

namespace {

// The player's place in the live standings (finished cars first), 0 if not racing.
int LivePlace(const game::LapsManager& laps) {
  // Cars that are through stand ahead of those still racing: with 2 finished and the player second
  // in the running list, the place is 4. The second loop covers a player who has finished, where
  // the list position is the place.
  int place = static_cast<int>(laps.finishedCars.size());
  for (const auto& c : laps.cars) {
    ++place;
    if (c && c->isPlayer) return place;
  }
  for (size_t i = 0; i < laps.finishedCars.size(); ++i)
    if (laps.finishedCars[i].isPlayer) return static_cast<int>(i) + 1;
  return 0;
}

// A car as it stands on the grid: model, slot and AI driver; place and times come later.
RaceRow EntryOf(const game::CarLaps& laps, const RaceEntry* playerSpawn) {
  RaceRow row;
  const engine::SceneObject& car = laps.GetSceneObject();
  row.player = laps.isPlayer;
  // The name comes from the race manager's own line for the car, so it matches the one on the
  // finish screen.
  row.driver = game::LapsManager::LineOf(laps).driver;
  if (auto* entry = car.GetComponent<RaceEntry>()) row.car = entry->car;
  // The off-road spawner's car is a stock model made over: say what it became.
  if (auto* controller = car.GetComponent<vehicle_kit::CarController>(); controller && car.Tag() == "OffroadSpawn") {
    const char* drive = controller->wheelDrive == vehicle_kit::WheelDrive::All     ? "AWD"
                        : controller->wheelDrive == vehicle_kit::WheelDrive::Front ? "FWD"
                                                                                   : "RWD";
    row.car += " off-road " + std::string(drive) + " " + std::to_string(std::lround(controller->maxSpeed)) + " km/h";
  }
  // The slot is on the car, or on the object that made it there.
  for (const engine::Transform* t = &car.GetTransform(); t && row.gridSlot < 0; t = t->Parent())
    if (auto* entry = t->GetSceneObject().GetComponent<RaceEntry>()) row.gridSlot = entry->gridSlot;
  // A negative slot means none was found on the car or its parents. The player's car may have been
  // made by a spawn point that is no parent of it, so that point's slot fills the gap.
  if (row.gridSlot < 0 && laps.isPlayer && playerSpawn) row.gridSlot = playerSpawn->gridSlot;
  // The player's car carries a disabled AI driver as the bot's sense of the road. Its skill would
  // say nothing about who drives, so skill, aggression and style stay unset for it.
  if (auto* ai = car.GetComponent<vehicle_kit::AICarController>(); ai && ai->Enabled()) {
    row.skill = ai->skill;
    row.aggression = ai->aggression;
    row.style = ai->style == vehicle_kit::DriveStyle::Drift ? "drift" : "grip";
  }
  return row;
}

}  // namespace

// Readies what doesn't depend on the race. The scene list is added later, because it is built from
// the race's options.
void PrepareGame(engine::Runtime& runtime) {
  runtime.GetResources().SetRoot(ResourceRoot());
  AddGameArt(runtime);
  AddCarTemplates(runtime);
  AddLeaderboardRowTemplate(runtime);
  // The surface textures are drawn at start-up, not when the first race builds.
  for (Surface kind : {Surface::Asphalt, Surface::Grass, Surface::Sand, Surface::Concrete}) SurfaceTexture(kind);
}

// Checks the options and the player's progress, then hands over through the progress store as the
// level select screen does. Apart from the scene's name, the checks come before its first write to
// the store, so a race refused by them leaves level, laps and character as they were. The scene is
// then requested here and built in the next frame.
std::optional<RaceStart> StartRace(engine::Runtime& runtime, const RaceOptions& options, std::string& error) {
  RaceSceneOptions sceneOptions;
  const LapRaceOptions& lap = options.lap;
  sceneOptions.aiCars = lap.aiCars;
  sceneOptions.offroadSpawner = lap.offroadSpawner;
  if (lap.aiCars < 0 || lap.aiCars > kMaxAICars) {
    error = "--ai must be 0 to " + std::to_string(kMaxAICars);
    return std::nullopt;
  }
  // The spawner's car is one of the AI cars, so a full grid leaves it out.
  if (lap.aiCars == kMaxAICars) sceneOptions.offroadSpawner = false;
  // An empty difficulty leaves the scene option unset, and the level file decides.
  if (!lap.difficulty.empty()) {
    sceneOptions.difficulty = DifficultyLevel(lap.difficulty);
    if (!sceneOptions.difficulty) {
      error = "difficulty must be easy, normal, hard or expert";
      return std::nullopt;
    }
  }
  AddGameScenes(runtime, sceneOptions);
  // Seeded before the scene is built, so whatever is drawn from this generator on the way to the
  // grid repeats with the same seed.
  runtime.GetRandom().Seed(options.seed);

  auto catalogue = game::LevelSO::LoadCatalogue();
  if (catalogue.empty()) {
    error = "the level catalogue is empty (no files in " + (runtime.GetResources().Root() / "levels").string() + ")";
    return std::nullopt;
  }
  // A level the caller named has to exist, while a remembered one may be out of date. With 5
  // levels, asking for level 7 is an error, but a stored 7 falls back to level 0.
  int index = lap.level.value_or(game::progress::Get(game::keys::LastLevel));
  if (index < 0 || index >= static_cast<int>(catalogue.size())) {
    if (lap.level) {
      error = "there is no level " + std::to_string(index) + " (the catalogue has " +
              std::to_string(catalogue.size()) + ")";
      return std::nullopt;
    }
    index = 0;
  }
  // Refers into the local catalogue, so nothing of it may be kept past this function; RaceStart
  // takes copies.
  const game::LevelSO& level = *catalogue[index];
  // Level 0 is always open; the others must have been bought on the level select screen.
  if (index != 0 && game::progress::Store().GetInt(game::keys::LevelBought(level.uniqueLevelName), 0) != 1) {
    // Both messages need the index and the name; the cost decides which of them the player sees.
    const std::string name = "level " + std::to_string(index) + " (" + level.uniqueLevelName + ")";
    // A free level is still unlocked by its BUY on the level select screen, for 0 XP.
    error = level.cost <= 0 ? name + " is not unlocked yet: it is free, BUY on the level select screen unlocks it"
                            : name + " is locked: it costs " + game::XpText(level.cost) + ", the balance is " +
                                  game::XpText(game::progress::Get(game::keys::Cash));
    return std::nullopt;
  }
  // The level's own lap count goes through the same check as a requested one.
  int lapCount = options.laps.value_or(level.defLapsCount);
  if (!game::LevelSO::CheckLaps(lapCount, error)) return std::nullopt;
  // --character picks the car as the character store would; a player who never
  // chose one drives the first character.
  if (!lap.character.empty() || game::progress::Get(game::keys::CharacterSelected).empty()) {
    // Reached with an empty option when the store holds no choice either. A choice already stored
    // is left alone.
    std::string character = lap.character.empty() ? CharacterNames().front() : lap.character;
    if (!runtime.GetResources().FindTemplate(character)) {
      error = "no character named " + character;
      return std::nullopt;
    }
    game::progress::Set(game::keys::CharacterSelected, character);
  }
  // The hand-over of the level select screen, in its order.
  game::progress::Set(game::keys::MapName, level.uniqueLevelName);
  game::progress::Set(game::keys::LapsCount, lapCount);
  game::progress::Set(game::keys::CurrentLevel, index);
  // The level that a later run without a requested level starts from.
  game::progress::Set(game::keys::LastLevel, index);
  if (!runtime.LoadScene(level.sceneName)) {
    error = "the scene " + level.sceneName + " is not in the scene list";
    return std::nullopt;
  }
  // Filled from the settled values, after the defaults and the fallback, so callers don't repeat
  // those rules.
  RaceStart start;
  start.level = index;
  start.levelName = level.uniqueLevelName;
  start.laps = lapCount;
  start.prizes[0] = level.FirstXP_Prize;
  start.prizes[1] = level.SecondXP_Prize;
  start.prizes[2] = level.ThirdXP_Prize;
  return start;
}

// A store the caller named must be able to save, or there is no race. The default store may fail:
// the game then runs on with a logged warning, and IsPersistent later tells RunRace that nothing
// was saved.
std::unique_ptr<engine::Store> OpenProgressStore(const std::string& path, std::string& error) {
  const std::string file = path.empty() ? engine::Store::DefaultPath() : path;
  auto store = std::make_unique<engine::Store>(file);
  if (store->IsPersistent()) return store;
  if (!path.empty()) {
    error = "cannot use the store " + path + " (see the line above); progress would not be saved";
    return nullptr;
  }
  // An empty path here means that no default location was found, and the message then speaks of
  // the store folder.
  engine::Log::Error("Progress is not being saved: the store " + (file.empty() ? std::string("folder") : file) +
                     " cannot be used");
  return store;
}

namespace {

// A lap race on a prepared runtime: the level select's hand-over, the bot at the wheel,
// then the rows from the race manager. `result` has the shared part filled as it goes.
std::optional<RaceResult> DriveLapRace(engine::Runtime& runtime, const RaceOptions& options, std::ostream& progress,
                                       std::string& error) {
  const LapRaceOptions& lap = options.lap;
  // Comes before the store is touched or a scene requested, since a record can't be followed at
  // another physics step.
  if (!race_frames::SameStep(options.replay, runtime, error)) return std::nullopt;
  if (options.replay && options.scratchStore) {
    // The store as the recorded race found it: the level owned, the same balance and drift total.
    const RaceRecordHeader& h = options.replay->header;
    // Has to precede StartRace, which refuses a level that isn't bought. The balance and drift
    // total go in now as well, because the race's sums start from them.
    game::progress::Store().SetInt(game::keys::LevelBought(h.levelName), 1);
    game::progress::Set(game::keys::Cash, h.startCash);
    game::progress::Set(game::keys::TotalScores, h.startScores);
  }
  auto start = StartRace(runtime, options, error);
  if (!start) return std::nullopt;
  const int lapCount = start->laps;

  RaceResult result;
  result.kind = RaceKind::Lap;
  result.seed = options.seed;
  LapRaceResult& out = result.lap;
  out.level = start->level;
  out.levelName = start->levelName;
  result.laps = lapCount;

  // The bot joins before the scene loads, as in the window, so both run the same race.
  // A replay's hands go in ahead of it; the bot then only keeps its sense of the road.
  engine::SceneObject& driver = runtime.PersistentScene().CreateObject("RaceBot");
  // Stays null in a race that isn't a replay. The bot then writes the axes itself, and each frame
  // lasts options.frameDelta.
  RacePlayback* playback = nullptr;
  if (options.replay) {
    playback = &driver.AddComponent<RacePlayback>();
    playback->record = options.replay;
  }
  RaceBot& bot = driver.AddComponent<RaceBot>();
  bot.playback = playback;
  bot.DrawDriver(options.seed, lap.botSkill, lap.botStyle);
  // Read back after the draw: without pinned values the skill and style come from the seed, and
  // the result should name what really drove.
  out.botSkill = bot.skill;
  out.botStyle = bot.style;
  // Opened after StartRace, so the header holds the settled level, laps and character, and before
  // the first frame, so the loading frame is in the record too. A replay would otherwise be a
  // frame off from the start.
  if (!race_frames::StartRecording(runtime, options.record, RecordHeaderOf(options, &*start), error)) return std::nullopt;
  auto frame = [&] { return race_frames::Next(runtime, playback, options.frameDelta, options.beforeFrame); };
  frame();  // the race scene loads
  game::LapsManager* laps = game::LapsManager::instance.Get();
  if (!laps) {
    error = "the race scene has no race manager";
    return std::nullopt;
  }
  if (!OpenTelemetry(runtime, options, error)) return std::nullopt;
  // Every car has registered and drawn its driver on the first frame.
  auto& lapClock = runtime.Service<game::LapClock>();
  // The order of Cars() is the index k of the lists below and of the slide clock. An entry missing
  // from one of them would give cars each other's figures.
  lapClock.Watch(*laps, lapCount);
  std::vector<RaceRow> entries;
  {
    auto* spawn = runtime.FindObjectOfType<game::PlayerSpawnPoint>();
    const RaceEntry* playerSpawn = spawn ? spawn->GetSceneObject().GetComponent<RaceEntry>() : nullptr;
    // Read now because a car may be gone by the end of the race, and its model, slot and driver
    // with it.
    for (const game::LapClock::Car& car : lapClock.Cars()) entries.push_back(EntryOf(*car.laps, playerSpawn));
  }
  // Each car's driver (the player's is its bot's sense of the road), read while the car lives.
  std::vector<engine::Handle<vehicle_kit::AICarController>> drivers;
  // An AI car's own drift scorer; its points as they stood when the car finished.
  std::vector<engine::Handle<game::DriftManager>> scorers;
  std::vector<std::optional<int>> aiPoints;
  std::vector<int> entryNumbers;
  auto& slideClock = runtime.Service<SlideClock>();
  for (const game::LapClock::Car& car : lapClock.Cars()) {
    // Handles and not pointers, so the loop can tell when a car has been removed and keep the last
    // values it read.
    drivers.emplace_back(car.laps->GetSceneObject().GetComponent<vehicle_kit::AICarController>());
    // The player's place in the list stays empty, to keep the indexes aligned. Its points are
    // taken from the scene's drift manager after the race.
    scorers.emplace_back(car.laps->isPlayer ? nullptr : car.laps->GetSceneObject().GetComponentInChildren<game::DriftManager>());
    aiPoints.emplace_back();
    entryNumbers.push_back(car.laps->entry);
    slideClock.Watch(car.laps->GetSceneObject());  // in the lap clock's order
  }
  // Read from the running race, so it is right even when the options left the difficulty to the
  // level file.
  out.aiLevel = runtime.Service<vehicle_kit::AIDifficulty>().level;

  // Generous: a bot that never finishes still ends the run.
  const double limit = 120.0 + 240.0 * lapCount;
  double nextProgress = options.progressEvery;
  auto& time = runtime.GetTime();
  // The limit is tested before a frame is run. The frame itself ends the loop when the record is
  // played out or beforeFrame says stop.
  while (time.time < limit && frame()) {
    ++result.frames;
    if (options.onFrame) options.onFrame(runtime);
    for (size_t k = 0; k < drivers.size(); ++k) {
      if (drivers[k]) entries[k].resets = drivers[k]->Resets();
      // Stops following the points once the car has all its lap times. In a 3-lap race they are
      // updated while it has 0, 1 or 2, and what it drifts after the line doesn't count.
      if (scorers[k] && lapClock.Cars()[k].lapTimes.size() < static_cast<size_t>(lapCount))
        aiPoints[k] = scorers[k]->PointsBanked();
    }
    // The race manager's finish alone isn't enough: the loop runs on until its list of position
    // animators is empty and, with waitForAll, until no car is left racing.
    if (laps->finished && laps->positionsAnimators.empty() && (!lap.waitForAll || laps->cars.empty())) break;
    if (options.progressEvery > 0.0f && time.time >= nextProgress && !laps->finished) {
      // Moves on by whole intervals from the last mark and not from the current time, so lines
      // don't drift later with the frame length.
      nextProgress += options.progressEvery;
      auto* car = vehicle_kit::PlayerRegistry::Get().PlayerVehicle();
      auto* playerLaps = car ? car->GetSceneObject().GetComponent<game::CarLaps>() : nullptr;
      auto* drift = runtime.FindObjectOfType<game::DriftManager>();
      char line[160];
      // currentLap counts from 0, so 1 is added for display. The cap keeps a car past its last lap
      // at 3/3 instead of 4/3.
      std::snprintf(line, sizeof line, "t=%6.1fs  lap %d/%d  pos %d/%zu  %5.0f km/h  drift %d pts (now %d)\n",
                    time.time, playerLaps ? std::min(playerLaps->currentLap + 1, lapCount) : 0, lapCount,
                    LivePlace(*laps), laps->cars.size() + laps->finishedCars.size(), car ? car->SpeedKmh() : 0.0f,
                    drift ? drift->PointsBanked() : 0, drift ? static_cast<int>(drift->driftScore()) : 0);
      progress << line << std::flush;
    }
  }

  // Stays false when the time limit, the record's end or beforeFrame stopped the loop. There are
  // then no rows, no place and no prize.
  result.finished = laps->finished;
  result.simSeconds = time.time;
  // The rows from the race manager's records, in the finish screen's order.
  if (result.finished) {
    int place = 0;
    // The finish lines come in placing order, so counting them gives the place, for cars without a
    // time as well.
    for (const auto& line : laps->FinishLines()) {
      RaceRow row;
      row.place = ++place;
      row.driver = line.driver;
      row.timeText = line.time;
      row.time = line.seconds;
      row.player = line.isPlayer;
      // By the car, not its name: names need not be unique.
      for (size_t k = 0; k < entries.size(); ++k)
        if (entryNumbers[k] == line.entry) {
          // These come from the list made on the grid, with the resets last read while the car was
          // alive.
          row.car = entries[k].car;
          row.gridSlot = entries[k].gridSlot;
          row.skill = entries[k].skill;
          row.aggression = entries[k].aggression;
          row.style = entries[k].style;
          row.resets = entries[k].resets;
          row.lapTimes = lapClock.Cars()[k].lapTimes;
          row.slides = slideClock.Of(k);
          // Empty for the player until the scene's drift manager is read below.
          row.slides.driftPoints = aiPoints[k];
        }
      // The manager's raw finish time, separate from the time on the screen's line. A car that
      // crossed after the screen came up can have this one and no row.time.
      for (const game::CarInfo& info : laps->finishedCars)
        if (info.entry == line.entry) row.finishTime = info.time;
      out.resets += row.resets;
      out.rows.push_back(row);
    }
  }
  for (const auto& row : out.rows)
    if (row.player) out.playerPlace = row.place;
  // Places count from 1 and prizes from 0, so second place takes prizes[1]. The range test also
  // keeps a place of 0, no player row, from indexing the array.
  out.prize = result.finished && out.playerPlace >= 1 && out.playerPlace <= 3 ? start->prizes[out.playerPlace - 1] : 0;
  out.cash = game::progress::Get(game::keys::Cash);
  // What this race banked, not the shared balance's change: other copies may pay meanwhile.
  const auto* drift = runtime.FindObjectOfType<game::DriftManager>();
  out.driftPoints = drift ? drift->PointsBanked() : 0;
  // Done after the rows are built, so that the player's row and the result's total show the same
  // number.
  for (auto& row : out.rows)
    if (row.player) row.slides.driftPoints = out.driftPoints;
  result.earnedXP = drift ? drift->XpPaid() : 0;
  return result;
}

}  // namespace

// Needs a started race for a lap record: level, laps and character are taken as StartRace settled
// them, which turns an empty character option into the one driven. The physics step is left at its
// default, and StartRecording sets it.
RaceRecordHeader RecordHeaderOf(const RaceOptions& options, const RaceStart* lapStart) {
  RaceRecordHeader header;
  header.seed = options.seed;
  if (!lapStart) {
    // An own race needs no more than its kind, seed and laps; the remaining fields keep their
    // defaults.
    header.kind = RaceKind::OwnRace;
    header.laps = options.laps.value_or(kOwnRaceLaps);
    return header;
  }
  const LapRaceOptions& lap = options.lap;
  header.kind = RaceKind::Lap;
  header.level = lapStart->level;
  header.levelName = lapStart->levelName;
  header.laps = lapStart->laps;
  header.aiCars = lap.aiCars;
  header.difficulty = lap.difficulty;
  header.character = game::progress::Get(game::keys::CharacterSelected);
  // The same rule as in StartRace: a full grid leaves the off-road spawner out, and the record
  // says what was really on the grid.
  header.offroadSpawner = lap.offroadSpawner && lap.aiCars < kMaxAICars;
  header.startCash = game::progress::Get(game::keys::Cash);
  header.startScores = game::progress::Get(game::keys::TotalScores);
  header.waitForAll = lap.waitForAll;
  return header;
}

bool OpenTelemetry(engine::Runtime& runtime, const RaceOptions& options, std::string& error) {
  // No path asked for is a success, so callers can call this without testing the option first.
  if (options.telemetry.empty()) return true;
  // Services step in the order they were made: the world first, so each row is the
  // step's outcome whenever the telemetry is opened.
  runtime.Service<engine::PhysicsWorld>();
  if (runtime.Service<RaceTelemetry>().Open(options.telemetry)) return true;
  error = "no race without its telemetry file: " + runtime.Service<RaceTelemetry>().Error();
  return false;
}

bool CloseRaceFiles(engine::Runtime& runtime) {
  // Each says why in its own line when its file could not be put in place.
  auto& telemetry = runtime.Service<RaceTelemetry>();
  // Each result is kept in its own variable before they are combined. Joining the two calls with
  // && would leave the record unclosed whenever the telemetry failed.
  const bool telemetryWritten = !telemetry.Recording() || telemetry.Close();
  auto& recorder = runtime.Service<RaceRecorder>();
  const bool recordWritten = !recorder.Recording() || recorder.Close();
  return telemetryWritten && recordWritten;
}

std::optional<RaceResult> RunRace(const RaceOptions& options, std::ostream& progress, std::string& error) {
  auto wallStart = std::chrono::steady_clock::now();
  // A scratch store is made without a path. Only the other branch can come back null, with its
  // reason already in error.
  auto store = options.scratchStore ? std::make_unique<engine::Store>() : OpenProgressStore(options.storePath, error);
  if (!store) return std::nullopt;
  engine::Runtime runtime(std::move(store));
  PrepareGame(runtime);
  if (options.onPrepared) options.onPrepared(runtime);
  std::optional<RaceResult> result;
  if (options.kind == RaceKind::Lap) {
    result = DriveLapRace(runtime, options, progress, error);
  } else {
    RaceSceneOptions scenes;
    // Without a requested number, the scene options keep their own lap count.
    scenes.ownRaceLaps = options.laps.value_or(scenes.ownRaceLaps);
    AddGameScenes(runtime, scenes);
    result = DriveOwnRace(runtime, options, progress, error);
  }
  if (!result) return std::nullopt;
  // The files are closed and the store flushed before afterRace runs, so the callback sees the
  // final flags and finds the outputs in place, with the runtime still alive.
  result->outputsWritten = CloseRaceFiles(runtime);
  runtime.GetStore().Flush();
  result->saved = runtime.GetStore().IsPersistent();
  result->scratch = options.scratchStore;
  // Covers the store, the set-up and the closing of the files as well as the race, so a short race
  // shows a lower speed than its frames alone would.
  result->wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (options.afterRace) options.afterRace(runtime, *result);
  return result;
}

// The options keep a pointer to the record, not a copy, so the record must outlive them and the
// race run from them. The bot's skill and style are left unpinned: both are drawn again from the
// same seed.
RaceOptions ReplayOptions(const RaceRecord& record) {
  const RaceRecordHeader& h = record.header;
  RaceOptions options;
  options.kind = h.kind;
  options.laps = h.laps;
  options.seed = h.seed;
  options.replay = &record;
  // The recorded balance and drift total are written to the store before the race, which must not
  // happen to a player's own progress.
  options.scratchStore = true;
  if (h.kind == RaceKind::Lap) {
    options.lap.level = h.level;
    options.lap.aiCars = h.aiCars;
    options.lap.difficulty = h.difficulty;
    options.lap.character = h.character;
    options.lap.offroadSpawner = h.offroadSpawner;
    options.lap.waitForAll = h.waitForAll;
  }
  return options;
}

namespace {
// Times outside the game's own screens: seconds with decimals, not the screen's clock.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", seconds);
  return text;
}
}  // namespace

// An unfinished race has no rows to print, but the earnings, the drift points and the balance
// still follow.
void PrintResult(const RaceResult& result, std::ostream& out) {
  if (result.kind == RaceKind::OwnRace) return PrintOwnRaceResult(result, out);
  const RaceResult& r = result;
  const LapRaceResult& lap = result.lap;
  out << "\n" << lap.levelName << ", " << r.laps << (r.laps == 1 ? " lap" : " laps") << ", seed " << r.seed << "\n";
  if (!r.finished) {
    out << "The player did not finish the race.\n";
  } else {
    for (const auto& row : lap.rows) {
      char line[128];
      // The screen's row: a time where it showed one, else what it showed ("DNF").
      std::snprintf(line, sizeof line, "  %-5s %-10s %s%s\n", game::LapsManager::serialNum(row.place).c_str(), row.driver.c_str(),
                    row.time ? Seconds(*row.time).c_str() : row.timeText.c_str(), row.player ? "   <" : "");
      out << line;
    }
    // Holds the heading back until the first such car turns up, so it appears once or not at all.
    bool later = false;
    for (const auto& row : lap.rows)
      if (!row.time && row.finishTime) {
        if (!later) out << "Over the line after the finish screen:\n";
        later = true;
        char line[128];
        std::snprintf(line, sizeof line, "        %-10s %s\n", row.driver.c_str(), Seconds(*row.finishTime).c_str());
        out << line;
      }
    out << "Place: " << game::LapsManager::serialNum(lap.playerPlace) << "\n"
        << "Marshal resets: " << lap.resets << "\n";
  }
  out << "Earned: " << game::XpText(r.earnedXP) << "\n"
      << "Drift: " << lap.driftPoints << " PTS\n"
      << "Prize: +" << game::XpText(lap.prize) << "\n"
      << "Cash: " << game::XpText(lap.cash) << "\n";
  if (r.scratch) out << "Raced on a scratch store: the player's progress is untouched.\n";
  PrintPace(r.simSeconds, r.wallSeconds, out);
  PrintUnsaved(r, out);
}

void PrintUnsaved(const RaceResult& r, std::ostream& out) {
  // A scratch store never saves by design, so the warning is for a race meant to count.
  if (!r.scratch && !r.saved) out << "Progress was NOT saved: this balance is gone when the game ends.\n";
  if (!r.outputsWritten) out << "An output file was NOT written (see the lines above).\n";
}

// The first trouble found decides: lost progress outranks a missing output file, and both outrank
// an unfinished race. A finished race therefore still returns non-zero when something wasn't
// written.
int RaceExitCode(const RaceResult& r) {
  if (!r.scratch && !r.saved) return kExitNotSaved;
  if (!r.outputsWritten) return kExitNotWritten;
  return r.finished ? 0 : 1;
}

void PrintPace(double simSeconds, double wallSeconds, std::ostream& out) {
  // A wall time of 0 gives a factor of 0 instead of a division by zero. Below 10 the factor keeps
  // one decimal: 9 s in 2 s prints 4.5x, while 300 s in 2.5 s prints 120x.
  const double factor = wallSeconds > 0 ? simSeconds / wallSeconds : 0.0;
  char line[128];
  std::snprintf(line, sizeof line, "Simulated %.1f s in %.2f s of wall time (%.*fx real time)\n", simSeconds,
                wallSeconds, factor < 10.0 ? 1 : 0, factor);
  out << line;
}

void AddSlidesJson(const CarSlides& slides, nlohmann::json& row) {
  row["slideSeconds"] = slides.slideSeconds;
  row["effectSeconds"] = slides.effectSeconds;
  // Null says that no points were read for the car, which a reader can tell from a scored 0.
  row["driftPoints"] = slides.driftPoints ? nlohmann::json(*slides.driftPoints) : nlohmann::json(nullptr);
}

void PrintResultJson(const RaceResult& result, std::ostream& out) {
  if (result.kind == RaceKind::OwnRace) return PrintOwnRaceResultJson(result, out);
  const RaceResult& r = result;
  const LapRaceResult& lap = result.lap;
  // Missing values are written as null and the key stays, so each row has the same set of keys.
  auto optional = [](const std::optional<float>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); };
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& row : lap.rows)
    rows.push_back({{"place", row.place},
                    {"driver", row.driver},
                    {"time", optional(row.time)},
                    {"finishTime", optional(row.finishTime)},
                    {"resets", row.resets},
                    {"player", row.player},
                    {"car", row.car},
                    {"gridSlot", row.gridSlot},
                    {"skill", optional(row.skill)},
                    {"aggression", optional(row.aggression)},
                    {"style", row.style.empty() ? nlohmann::json(nullptr) : nlohmann::json(row.style)},
                    {"lapTimes", row.lapTimes}});
  // The JSON rows were pushed in the order of lap.rows, so the same index finds the same car.
  for (size_t i = 0; i < lap.rows.size(); ++i) AddSlidesJson(lap.rows[i].slides, rows[i]);
  nlohmann::json j = {{"level", lap.level},
                      {"levelName", lap.levelName},
                      {"laps", r.laps},
                      {"seed", r.seed},
                      {"aiLevel", lap.aiLevel},
                      {"finished", r.finished},
                      {"saved", r.saved},
                      {"rows", rows},
                      {"playerPlace", lap.playerPlace},
                      {"botSkill", lap.botSkill},
                      {"botStyle", BotStyleName(lap.botStyle)},
                      {"marshalResets", lap.resets},
                      {"earnedXP", r.earnedXP},
                      {"driftPoints", lap.driftPoints},
                      {"prize", lap.prize},
                      {"cash", lap.cash},
                      {"simulatedSeconds", r.simSeconds},
                      {"wallSeconds", r.wallSeconds}};
  // Called without an indent, dump puts the whole object on one line, so a result can be read as a
  // line.
  out << j.dump() << "\n";
}

}  // namespace content
