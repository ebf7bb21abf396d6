/*
 * Drives one complete race to its end and turns it into a result that can be printed as text or as
 * JSON. Setup comes first: options are checked, the random numbers seeded, the scene requested and
 * a bot or a replay put at the wheel, and the first frame then brings in the scene whose HUD, cars
 * and trackers are looked up. The main loop steps frames and reads those objects after each one,
 * filling one row per car, with index 0 the player throughout. Once it ends, slides, contacts,
 * places and resets are added. The two printers read only the finished result.
 */
#include "content/play/own_race_runner.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <ostream>

#include <nlohmann/json.hpp>

#include "content/play/own_race_bot.h"
#include "game/race/race_marshal.h"
#include "content/play/race_record.h"
#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "content/play/race_telemetry.h"
#include "content/scenes/own_race_hud.h"
#include "content/scenes/own_race_traffic.h"
#include "content/scenes/race_entry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/drift/drift_manager.h"
#include "game/presentation/ui_manager.h"
#include "game/progression/level_so.h"
#include "game/race/track_manager.h"
#include "game/state/progress_keys.h"
#include "game/state/scene_names.h"
#include "game/vehicles/car_engine.h"

namespace content {

namespace {

// An empty handle gives "-", so a HUD lacking a label still yields a printable progress line.
std::string TextOf(const engine::Handle<engine::Text>& label) { return label ? label->text : std::string("-"); }

// The gear picture's name ends in the gear number ("gear_3").
std::string GearShown(const game::UiManager& hud) {
  if (!hud.imgGear || !hud.imgGear->sprite) return "-";
  const std::string& name = hud.imgGear->sprite->name;
  size_t cut = name.find_last_of('_');
  // A sprite name without an underscore is returned whole.
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The camera the player is looking through: the final one, one of the race cameras,
// or, before the race cameras take over, the dolly's.
std::string LiveCamera(engine::Runtime& runtime, const game::UiManager& hud) {
  if (hud.finalCam && hud.finalCam->ActiveInHierarchy()) return hud.finalCam->Name();
  for (const auto& cam : hud.cameras)
    if (cam && cam->ActiveInHierarchy()) return cam->Name();
  if (engine::SceneObject* dolly = runtime.FindActive(kDollyCameraName)) return dolly->Name();
  return "-";
}

}  // namespace

// Each setup step that can fail returns empty before the race loop starts, so a returned result
// always comes from a loaded race, though the player may not have finished it.
std::optional<RaceResult> DriveOwnRace(engine::Runtime& runtime, const RaceOptions& options, std::ostream& progress,
                                       std::string& error) {
  const int laps = options.laps.value_or(kOwnRaceLaps);
  if (!game::LevelSO::CheckLaps(laps, error)) return std::nullopt;
  if (!race_frames::SameStep(options.replay, runtime, error)) return std::nullopt;
  // Seeded before the first frame, so that draws made while the scene starts up already follow the
  // seed and the run can be repeated.
  runtime.GetRandom().Seed(options.seed);
  if (!runtime.LoadScene(game::scenes::kRaceTrack)) {
    error = std::string("the scene ") + game::scenes::kRaceTrack + " is not in the scene list";
    return std::nullopt;
  }
  // The bot (or a replay's hands) joins before the scene loads, as in the window, so
  // both run the same race.
  engine::SceneObject& driver = runtime.PersistentScene().CreateObject("OwnRaceBot");
  // Stays null when the bot drives; the frame helper is handed it on each step either way.
  RacePlayback* playback = nullptr;
  if (options.replay) {
    playback = &driver.AddComponent<RacePlayback>();
    playback->record = options.replay;
  } else {
    driver.AddComponent<OwnRaceBot>();
  }
  RaceRecordHeader header = RecordHeaderOf(options, nullptr);
  // The options may leave the laps open, so the record gets the count settled above.
  header.laps = laps;
  if (!race_frames::StartRecording(runtime, options.record, header, error)) return std::nullopt;
  // One step of the race, shared by the loading frame and the main loop; a false return ends the
  // loop.
  auto frame = [&] { return race_frames::Next(runtime, playback, options.frameDelta, options.beforeFrame); };
  // The requested scene comes in with this frame, so the lookup below has to follow it.
  frame();
  OwnRaceScene race = FindOwnRace();
  if (!race.hud || !race.cars[0] || !race.trackers[0]) {
    error = "the race scene has no race HUD with its cars";
    return std::nullopt;
  }
  if (!OpenTelemetry(runtime, options, error)) return std::nullopt;
  game::UiManager& hud = *race.hud;

  RaceResult result;
  result.kind = RaceKind::OwnRace;
  result.seed = options.seed;
  OwnRaceResult& own = result.own;
  result.laps = hud.totalLaps;
  auto& slideClock = runtime.Service<SlideClock>();
  // Keeps the slide clock's index for each car; it stays empty where a car slot is empty.
  std::vector<std::optional<size_t>> watched(race.cars.size());
  for (size_t k = 0; k < race.cars.size(); ++k) {
    if (race.cars[k]) watched[k] = slideClock.Watch(race.cars[k]->GetSceneObject());
    OwnRaceCar car;
    // An empty slot still gets a row, named "-", so that own.cars, race.cars and race.trackers
    // share one index.
    car.name = race.cars[k] ? race.cars[k]->GetSceneObject().Name() : "-";
    car.player = k == 0;
    const auto* entry = race.cars[k] ? race.cars[k]->GetSceneObject().GetComponent<RaceEntry>() : nullptr;
    car.gridSlot = entry ? entry->gridSlot : -1;
    car.lapTimes.reserve(static_cast<size_t>(hud.totalLaps));
    own.cars.push_back(std::move(car));
  }
  std::vector<float> lastProgress(race.cars.size(), 0.0f), lastGain(race.cars.size(), 0.0f);

  const float goal = static_cast<float>(hud.totalLaps) * game::TrackManager::kLapLength;
  // Generous: a race that never ends still ends the run.
  const double limit = 60.0 + 150.0 * hud.totalLaps;
  double nextProgress = options.progressEvery;
  float playerFinish = 0.0f;
  auto& time = runtime.GetTime();
  while (time.time < limit && frame()) {
    ++result.frames;
    if (options.onFrame) options.onFrame(runtime);
    const float now = time.time;
    if (!own.releaseTime && hud.running) own.releaseTime = now;

    // Assumed true until a rival still short of the goal clears it. Cars without a tracker or
    // already finished are skipped, so they hold nothing up.
    bool rivalsHome = true;
    for (size_t k = 0; k < race.trackers.size(); ++k) {
      OwnRaceCar& car = own.cars[k];
      if (!race.trackers[k] || car.finishTime) continue;
      const float p = race.trackers[k]->_progressDistance;
      // Still on the grid, behind the start line, is not being stuck.
      if (p > lastProgress[k] || p <= 0.0f) lastGain[k] = now;
      // This is the previous frame's progress, not the best so far: a car set back along the route
      // counts as moving again as soon as it gains from there.
      lastProgress[k] = p;
      car.longestStall = std::max(car.longestStall, now - lastGain[k]);
      // Lap n ends at n lap lengths of progress, and its start is the release time plus the laps
      // already stored. Released at 4 s with a first lap of 30 s, a car passing two lengths at 65
      // s gets 65 - 34 = 31 s.
      if (own.releaseTime && p >= static_cast<float>(car.lapTimes.size() + 1) * game::TrackManager::kLapLength) {
        const float lapStart = *own.releaseTime + std::accumulate(car.lapTimes.begin(), car.lapTimes.end(), 0.0f);
        car.lapTimes.push_back(now - lapStart);
      }
      // Finish times are on the game clock, so they include the wait before the green light,
      // unlike the lap times.
      if (p >= goal) car.finishTime = now;
      else if (k > 0) rivalsHome = false;
    }
    if (game::CarEngine* player = race.cars[0].Get()) {
      own.topGear = std::max(own.topGear, player->GetCurrentGear() + 1);
      own.topKph = std::max(own.topKph, player->GetCurrentKPH());
    }
    // The player's finish is taken from the HUD's lap counter, not the tracker's distance. The
    // texts are copied at this moment because the loop may run on for the rivals.
    if (!result.finished && hud.lap > hud.totalLaps) {
      result.finished = true;
      own.finalSentence = TextOf(hud.txtFinal);
      own.place = TextOf(hud.pos1);
      playerFinish = now;
    }
    // With the player home, waits for the rivals, but no longer than the time the options allow.
    if (result.finished && (rivalsHome || now > playerFinish + options.own.rivalsAfterPlayer)) break;

    if (options.progressEvery > 0.0f && now >= nextProgress && !result.finished) {
      // Advances by a fixed interval rather than from the current time, so a late line does not
      // push back the ones after it.
      nextProgress += options.progressEvery;
      char line[200];
      std::snprintf(line, sizeof line, "t=%6.1fs  lap %s/%d  place %s  %s %s  gear %s  camera %s\n", now,
                    TextOf(hud.txtLap).c_str(), hud.totalLaps, TextOf(hud.pos1).c_str(), TextOf(hud.txtSpeed).c_str(),
                    TextOf(hud.txtKm).c_str(), GearShown(hud).c_str(), LiveCamera(runtime, hud).c_str());
      progress << line << std::flush;
    }
  }

  for (size_t k = 0; k < own.cars.size(); ++k)
    if (watched[k]) own.cars[k].slides = slideClock.Of(*watched[k]);
  for (size_t k = 0; k < race.trackers.size(); ++k) {
    if (!race.trackers[k]) continue;
    own.cars[k].progress = race.trackers[k]->_progressDistance;
    own.cars[k].lap = race.trackers[k]->CurrentLap();
    if (const auto* touches = race.trackers[k]->GetSceneObject().GetComponent<CarContacts>())
      own.cars[k].contacts = touches->touches;
  }
  // Places as a finish line would give them: finishers by time, then the rest by distance.
  std::vector<size_t> order(own.cars.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Finishers at 92.1 s and 95.4 s come first and second, then unfinished cars at 2900 m and 2500
  // m third and fourth. Ties keep the cars' index order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const OwnRaceCar &x = own.cars[a], &y = own.cars[b];
    if (x.finishTime && y.finishTime) return *x.finishTime < *y.finishTime;
    if (x.finishTime || y.finishTime) return x.finishTime.has_value();
    return x.progress > y.progress;
  });
  // Only the index list was sorted, so the rows stay in place with the player first. This place is
  // worked out apart from own.place, which is the HUD's text at the player's finish.
  for (size_t i = 0; i < order.size(); ++i) own.cars[order[i]].place = static_cast<int>(i) + 1;
  // What this race paid, not the shared balance's change: other copies may pay meanwhile.
  const auto* drift = runtime.FindObjectOfType<game::DriftManager>();
  result.earnedXP = drift ? drift->XpPaid() : 0;
  if (auto* marshal = runtime.FindObjectOfType<game::RaceMarshal>()) {
    own.marshalResets = marshal->resets;
    // Bounded by both lists, as the marshal's may be shorter or longer than the rows.
    for (size_t k = 0; k < own.cars.size() && k < marshal->resetsAt.size(); ++k) own.cars[k].resetsAt = marshal->resetsAt[k];
  }
  result.simSeconds = time.time;
  return result;
}

void PrintOwnRaceResult(const RaceResult& r, std::ostream& out) {
  const OwnRaceResult& own = r.own;
  out << "\n" << game::scenes::kRaceTrack << ", " << r.laps << (r.laps == 1 ? " lap" : " laps") << ", seed " << r.seed
      << "\n";
  char line[160];
  if (own.releaseTime) {
    std::snprintf(line, sizeof line, "Green light at %.2f s\n", *own.releaseTime);
    out << line;
  }
  out << (r.finished ? own.finalSentence : std::string("The player did not finish the race.")) << "\n";
  // Rows come out in index order, not by place; the player's is marked with "<".
  for (const auto& car : own.cars) {
    char finish[48] = "still racing";
    if (car.finishTime) std::snprintf(finish, sizeof finish, "finished at %.1f s", *car.finishTime);
    std::snprintf(line, sizeof line, "  %-12s %7.1f m  lap %d  %-20s longest stall %.1f s%s\n", car.name.c_str(),
                  car.progress, car.lap, finish, car.longestStall, car.player ? "   <" : "");
    out << line;
  }
  std::snprintf(line, sizeof line, "Player's best: gear %d, %.0f Km/h\nMarshal resets: %d\n", own.topGear, own.topKph,
                own.marshalResets);
  out << line;
  PrintPace(r.simSeconds, r.wallSeconds, out);
  PrintUnsaved(r, out);
}

void PrintOwnRaceResultJson(const RaceResult& r, std::ostream& out) {
  const OwnRaceResult& own = r.own;
  // A time that was never reached becomes null, so it cannot be mistaken for zero seconds.
  auto optional = [](const std::optional<float>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); };
  nlohmann::json cars = nlohmann::json::array();
  for (const auto& car : own.cars)
    cars.push_back({{"name", car.name},
                    {"player", car.player},
                    {"gridSlot", car.gridSlot},
                    {"place", car.place},
                    {"lapTimes", car.lapTimes},
                    {"progress", car.progress},
                    {"lap", car.lap},
                    {"finishTime", optional(car.finishTime)},
                    {"longestStall", car.longestStall},
                    {"resets", car.resetsAt.size()},
                    {"resetsAt", car.resetsAt},
                    {"contacts", car.contacts}});
  // The array was filled in the order of own.cars, so the same index finds the matching object.
  // This must come before the array is copied into the document below.
  for (size_t i = 0; i < own.cars.size(); ++i) AddSlidesJson(own.cars[i].slides, cars[i]);
  nlohmann::json j = {{"scene", game::scenes::kRaceTrack},
                      {"laps", r.laps},
                      {"seed", r.seed},
                      {"releaseTime", optional(own.releaseTime)},
                      {"finished", r.finished},
                      {"finalSentence", own.finalSentence},
                      {"place", own.place},
                      {"topGear", own.topGear},
                      {"topKph", own.topKph},
                      {"marshalResets", own.marshalResets},
                      {"earnedXP", r.earnedXP},
                      {"cars", cars},
                      {"simulatedSeconds", r.simSeconds},
                      {"wallSeconds", r.wallSeconds}};
  // Dumped without indentation, so the whole result is a single line.
  out << j.dump() << "\n";
}

}  // namespace content
