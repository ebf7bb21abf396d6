// The race of the game's own cars, end to end on the real engine: the scene as
// the scene list builds it, the runner with the bot at the player's wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "content/play/own_race_runner.h"
#include "content/play/race_runner.h"
#include "game/race/race_marshal.h"
#include "content/scenes/race_scene.h"
#include "content/scenes/own_race_hud.h"
#include "content/scenes/own_race_track.h"
#include "content/scenes/race_entry.h"
#include "content/tracks/route_track.h"
#include "engine/core/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "game/presentation/ui_manager.h"
#include "game/race/laps_manager.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/state/scene_names.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_control.h"
#include "game/vehicles/car_engine.h"
#include "runtime_fixture.h"

namespace {

using game::TrackManager;

constexpr int kLaps = 2;

class OwnRaceTrackTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    runtime.GetRandom().Seed(1);
    content::PrepareGame(runtime);
    content::RaceSceneOptions scenes;
    scenes.ownRaceLaps = kLaps;
    content::AddGameScenes(runtime, scenes);
  }
  content::OwnRaceScene Load() {
    EXPECT_TRUE(runtime.LoadScene(game::scenes::kRaceTrack));
    Frames(1);
    return content::FindOwnRace();
  }
};

TEST_F(OwnRaceTrackTest, FourOwnCarsWithTheirTrackersUnderOneHud) {
  content::OwnRaceScene race = Load();
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  ASSERT_TRUE(race.hud);
  ASSERT_TRUE(race.route);
  EXPECT_NEAR(race.route->distances[race.route->numNodes], TrackManager::kLapLength, 0.01f);
  EXPECT_EQ(race.hud->totalLaps, kLaps);
  EXPECT_NE(race.cars[0]->GetSceneObject().GetComponent<game::CarControl>(), nullptr);
  EXPECT_EQ(race.cars[0]->GetSceneObject().GetComponent<game::AiControl>(), nullptr);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(race.cars[k]);
    ASSERT_TRUE(race.trackers[k]);
    EXPECT_EQ(&race.trackers[k]->GetSceneObject(), &race.cars[k]->GetSceneObject());
    EXPECT_EQ(race.trackers[k]->_waypointManager.Get(), race.route.Get());
    ASSERT_TRUE(race.trackers[k]->_target);
    if (k == 0) continue;
    auto* ai = race.cars[k]->GetSceneObject().GetComponent<game::AiControl>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(race.cars[k]->GetSceneObject().GetComponent<game::CarControl>(), nullptr);
    EXPECT_TRUE(ai->_start);
    // The AI steers for the very object its tracker moves.
    EXPECT_EQ(ai->_target.Get(), race.trackers[k]->_target.Get());
  }
  int driverCameras = 0;
  for (const auto& cam : race.hud->cameras) driverCameras += cam && cam->Name() == content::kDriverCameraName;
  EXPECT_EQ(driverCameras, 1);
  // Nothing of the lap race leaks in.
  EXPECT_FALSE(game::LapsManager::instance);

  // Car k stands on the grid slot its entry names, one car a slot.
  engine::Vec3 start[4];
  for (size_t k = 0; k < 4; ++k) start[k] = race.cars[k]->GetTransform().Position();
  const auto grid = content::BuildRouteTrack(content::LoadRouteTrack("drift_race_track"), TrackManager::kLapLength).track.grid;
  std::set<int> slots;
  for (size_t k = 0; k < 4; ++k) {
    size_t nearest = 0;
    for (size_t i = 1; i < grid.size(); ++i)
      if (engine::Distance(grid[i].position, start[k]) < engine::Distance(grid[nearest].position, start[k])) nearest = i;
    const auto* entry = race.cars[k]->GetSceneObject().GetComponent<content::RaceEntry>();
    ASSERT_NE(entry, nullptr) << "car " << k;
    EXPECT_EQ(static_cast<int>(nearest), entry->gridSlot) << "car " << k;
    slots.insert(entry->gridSlot);
  }
  EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3}));
}

// The order on the grid comes from the race's seed: the same seed, the same grid; over a
// few seeds more than one order, and the player not always at the back (it always was,
// with Rival Car 1 on pole: the rivals finished in grid order in 26 of 30 races).
TEST_F(OwnRaceTrackTest, TheGridOrderComesFromTheSeed) {
  auto gridOf = [&](uint64_t seed) {
    runtime.GetRandom().Seed(seed);
    content::OwnRaceScene race = Load();
    std::array<int, 4> slots{};
    for (size_t k = 0; k < 4; ++k) slots[k] = race.cars[k]->GetSceneObject().GetComponent<content::RaceEntry>()->gridSlot;
    return slots;
  };
  std::set<std::array<int, 4>> orders;
  std::set<int> playerSlots;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    const std::array<int, 4> grid = gridOf(seed);
    orders.insert(grid);
    playerSlots.insert(grid[0]);
  }
  EXPECT_GE(orders.size(), 4u);
  EXPECT_GE(playerSlots.size(), 2u);
  EXPECT_EQ(gridOf(4), gridOf(4));
}

TEST_F(OwnRaceTrackTest, RaceRunsFromTheGreenLightToEveryCarsLastLap) {
  content::RaceOptions options;
  options.kind = content::RaceKind::OwnRace;
  options.laps = kLaps;
  std::ostringstream progress;
  std::string error;
  auto result = content::DriveOwnRace(runtime, options, progress, error);
  ASSERT_TRUE(result) << error;
  content::OwnRaceScene race = content::FindOwnRace();
  ASSERT_TRUE(race.hud);

  // Lamps at 5, 7 and 9 s, green at 11 s, by the HUD's default wait.
  ASSERT_TRUE(result->own.releaseTime);
  EXPECT_NEAR(*result->own.releaseTime, 11.0f, 2.0f / 60.0f);

  ASSERT_TRUE(result->finished);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(result->own.finalSentence, m, std::regex("You finished ([1-4])(st|nd|rd|th)\\.")));
  EXPECT_EQ(m[1].str(), result->own.place);
  EXPECT_EQ(m[1].str() + m[2].str(), game::LapsManager::serialNum(std::stoi(result->own.place)));

  std::set<int> places;
  for (size_t k = 0; k < result->own.cars.size(); ++k) {
    const content::OwnRaceCar& car = result->own.cars[k];
    SCOPED_TRACE(car.name);
    ASSERT_TRUE(car.finishTime);
    EXPECT_GE(car.progress, kLaps * TrackManager::kLapLength);
    EXPECT_LT(car.longestStall, 3.0f);
    EXPECT_EQ(car.gridSlot, race.cars[k]->GetSceneObject().GetComponent<content::RaceEntry>()->gridSlot);
    // Laps from the green light, adding up to the finish.
    ASSERT_EQ(car.lapTimes.size(), static_cast<size_t>(kLaps));
    EXPECT_NEAR(car.lapTimes[0] + car.lapTimes[1], *car.finishTime - *result->own.releaseTime, 1e-3f);
    places.insert(car.place);
    // Finishers by time: an earlier finish is a better place.
    for (const content::OwnRaceCar& other : result->own.cars) {
      if (*other.finishTime < *car.finishTime) {
        EXPECT_LT(other.place, car.place) << other.name;
      }
    }
  }
  EXPECT_EQ(places, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(std::to_string(result->own.cars[0].place), result->own.place) << "the HUD's place is the player's";
  EXPECT_EQ(result->earnedXP, 0) << "the race of the game's own cars pays no XP";
  // The HUD's lap is the player's tracker's lap: both divide the same progress by 1860.
  EXPECT_EQ(race.hud->lap, race.trackers[0]->CurrentLap());
  EXPECT_EQ(race.hud->lap, kLaps + 1);

  // The main straight is long enough for the sixth gear and the top speed (KPH reads m/s x 4.6).
  EXPECT_EQ(result->own.topGear, 6);
  const float topKph = race.cars[0]->GetTopSpeed() / 3.2369363f * 4.6f;
  EXPECT_GT(result->own.topKph, 0.95f * topKph);

  // Progress lines carry the HUD's texts.
  const std::regex line(R"(t=\s*\d+\.\ds  lap [1-2]/2  place [1-4-]+  \d+ (Km/h|mph)  gear [1-6]  camera .+)");
  std::istringstream lines(progress.str());
  std::string text;
  int count = 0;
  bool sixth = false;
  while (std::getline(lines, text)) {
    ++count;
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    sixth |= text.find("gear 6") != std::string::npos;
  }
  EXPECT_GT(count, 10);
  EXPECT_TRUE(sixth);
}

TEST_F(OwnRaceTrackTest, RunnerRefusesBadLapsAndAMissingScene) {
  std::ostringstream progress;
  std::string error;
  content::RaceOptions options;
  options.kind = content::RaceKind::OwnRace;
  for (int laps : {0, 7}) {
    options.laps = laps;
    EXPECT_FALSE(content::DriveOwnRace(runtime, options, progress, error));
    EXPECT_EQ(error, "laps must be 1 to 6");
  }
  engine::Runtime bare;
  options.laps = 1;
  EXPECT_FALSE(content::DriveOwnRace(bare, options, progress, error));
  EXPECT_EQ(error, "the scene Drift_RaceTrack is not in the scene list");
}

TEST_F(OwnRaceTrackTest, MarshalPutsACarThatMakesNoProgressBackOnTheRoute) {
  runtime.GetRandom().Seed(4);  // a grid with the player's car at the back, behind the line
  content::OwnRaceScene race = Load();
  ASSERT_EQ(race.cars[0]->GetSceneObject().GetComponent<content::RaceEntry>()->gridSlot, 3);
  auto* marshal = runtime.FindObjectOfType<game::RaceMarshal>();
  ASSERT_NE(marshal, nullptr);
  RunFor(19.0f);  // green at 11 s; the rivals are over the start line, the player with nobody driving is not
  ASSERT_TRUE(race.hud->running);
  // On until a rival has the road to itself (two rivals running side by side would put it
  // back a lane aside): the rivals stop where they are, and that one is to be put back.
  size_t stuck = 0;
  auto alone = [&] {
    for (size_t k : {1u, 2u, 3u}) {
      float nearest = 1e9f;
      for (size_t other : {1u, 2u, 3u})
        if (other != k)
          nearest = std::min(nearest, std::fabs(race.trackers[other]->_progressDistance - race.trackers[k]->_progressDistance));
      if (nearest > marshal->clearance + 5.0f && race.trackers[k]->_progressDistance > 10.0f) return k;
    }
    return size_t{0};
  };
  for (int i = 0; i < 400 && (stuck = alone()) == 0; ++i) RunFor(0.05f);
  ASSERT_NE(stuck, 0u) << "a rival on its own";
  for (size_t k : {1u, 2u, 3u}) {
    race.cars[k]->GetSceneObject().GetComponent<game::AiControl>()->_start = false;
    race.cars[k]->Body()->SetVelocity({});
  }
  game::WaypointManager& route = *race.route;
  const float progress = race.trackers[stuck]->_progressDistance;
  ASSERT_GT(progress, 10.0f);
  // The driver gives up 10 m back: no progress from here on.
  engine::SceneObject& car = race.cars[stuck]->GetSceneObject();
  car.GetTransform().SetPosition(route.GetRoutePosition(progress - 10.0f));
  RunFor(marshal->stuckTime - 0.5f);
  EXPECT_EQ(marshal->resets, 0);
  RunFor(1.0f);
  EXPECT_EQ(marshal->resets, 1);
  game::RoutePoint at = route.GetRoutePoint(progress);
  EXPECT_LT(engine::Distance(car.GetTransform().Position(), at.position), 1.0f);
  EXPECT_GT(engine::Dot(car.GetTransform().Forward(), at.direction), 0.95f);
  EXPECT_EQ(race.trackers[0]->_progressDistance, 0.0f);  // the player's car, still on the grid, was left alone
}

// Two cars wedged together were put back on one spot, into each other, and reset again
// and again (seven resets in one race at 500 m): a car goes back where no other car stands.
TEST_F(OwnRaceTrackTest, MarshalPutsACarBackClearOfTheCarItIsStuckAgainst) {
  content::OwnRaceScene race = Load();
  auto* marshal = runtime.FindObjectOfType<game::RaceMarshal>();
  ASSERT_NE(marshal, nullptr);
  RunFor(19.0f);
  ASSERT_TRUE(race.hud->running);
  // Car 3 over the line (the player's car, with nobody at its wheel, stands on the grid in its way).
  for (int i = 0; i < 200 && race.trackers[3]->_progressDistance <= 10.0f; ++i) RunFor(0.05f);
  game::WaypointManager& route = *race.route;
  const float progress = race.trackers[3]->_progressDistance;
  ASSERT_GT(progress, 10.0f);
  // Car 3 gives up 10 m back; car 2 stands on the route at car 3's progress point.
  for (size_t k : {2u, 3u}) {
    engine::SceneObject& car = race.cars[k]->GetSceneObject();
    car.GetComponent<game::AiControl>()->_start = false;
    race.cars[k]->Body()->SetVelocity({});
  }
  engine::SceneObject& stuck = race.cars[3]->GetSceneObject();
  stuck.GetTransform().SetPosition(route.GetRoutePosition(progress - 10.0f));
  engine::SceneObject& blocker = race.cars[2]->GetSceneObject();
  game::RoutePoint at = route.GetRoutePoint(progress);
  blocker.GetTransform().SetPositionAndRotation(at.position, engine::Quat::LookRotation(at.direction, engine::Vec3::Up()));
  const int before = marshal->resets;
  for (int i = 0; i < 200 && marshal->resets == before; ++i) RunFor(0.05f);
  ASSERT_GT(marshal->resets, before);
  const engine::Vec3 put = stuck.GetTransform().Position();
  EXPECT_GE(engine::Distance(engine::Flat(put), engine::Flat(blocker.GetTransform().Position())), marshal->clearance);
  float offRoute = 1e9f;  // metres from the nearest point of the route, at or a little behind the progress
  for (float d = progress - 20.0f; d <= progress; d += 0.25f)
    offRoute = std::min(offRoute, engine::Distance(engine::Flat(put), engine::Flat(route.GetRoutePosition(d))));
  EXPECT_LT(offRoute, 5.0f) << "still on the 14 m road";
  EXPECT_GT(engine::Dot(stuck.GetTransform().Forward(), at.direction), 0.95f);
}

}  // namespace
