// A car that leaves the world: the lap race's marshal puts it back on the route, and
// nothing of its fall (no NaN, no runaway speed) reaches a readout, the telemetry or the store.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "content/scenes/race_entry.h"
#include "content/ui/screen_player.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/store/store.h"
#include "game/vehicles/car_engine.h"
#include "game/race/lap_race_marshal.h"
#include "game/race/track_manager.h"
#include "game/state/progress_keys.h"
#include "game_fixture.h"
#include "runtime_fixture.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_registry.h"
#include "vehicle_kit/player_registry.h"

namespace {

constexpr engine::Vec3 kOffTheWorld{5000.0f, 0.0f, 0.0f};  // far past the ground's edge
constexpr engine::Vec3 kBelowTheWorld{0.0f, -100.0f, 0.0f};  // through the ground

void Push(engine::Rigidbody& body, engine::Vec3 by) { body.MovePosition(body.Position() + by); }

class OffWorldTest : public ::testing::Test {
 protected:
  engine::Log::Capture log;
  testing_support::TempDir dir;
  engine::Runtime runtime{std::make_unique<engine::Store>(dir.File("progress.db"))};
  std::ostringstream out;
  std::unique_ptr<content::ScreenPlayer> player;

  // A lap race on the City Circuit with one AI car, nobody at the player's wheel: six
  // seconds in, the player's car is thrown past the ground's edge.
  vehicle_kit::CarController& ThrowThePlayerOff() {
    content::PrepareGame(runtime);
    testing_support::StartLapRace(runtime, 0, 1);
    player = std::make_unique<content::ScreenPlayer>(runtime, out);
    player->RunFor(6.0f);
    vehicle_kit::CarController& car = *runtime.Service<vehicle_kit::PlayerRegistry>().PlayerVehicle();
    Push(*car.Body(), kOffTheWorld);
    return car;
  }
  // Metres from the car to the nearest waypoint of the route.
  float FromRoute(const vehicle_kit::CarController& car) const {
    const auto* route = runtime.FindObjectOfType<vehicle_kit::AIWaypointContainer>();
    float nearest = 1e9f;
    for (const auto& w : route->waypoints) nearest = std::min(nearest, (w->Position() - car.Body()->Position()).Length());
    return nearest;
  }
};

// The player's car has no driver that would ever ask to be put back: the marshal does it.
TEST_F(OffWorldTest, APlayersCarOffTheWorldIsPutBackOnTheRoute) {
  vehicle_kit::CarController& car = ThrowThePlayerOff();
  const auto* marshal = runtime.FindObjectOfType<game::LapRaceMarshal>();
  ASSERT_NE(marshal, nullptr);
  float fastest = 0.0f;
  player->RunUntil(
      [&] {
        const float kmh = car.SpeedKmh();
        fastest = std::max(fastest, std::isfinite(kmh) ? kmh : 1e9f);
        return marshal->resets > 0;
      },
      10.0f);
  player->Frames(1);  // the body takes the new pose at the next step
  EXPECT_EQ(marshal->resets, 1);
  EXPECT_LT(FromRoute(car), 40.0f) << "beside its leg of the route";
  EXPECT_LT(fastest, 100.0f) << "a fall of 20 m, not a runaway";
  player->RunFor(3.0f);
  EXPECT_EQ(marshal->resets, 1) << "it stays on the road";
  EXPECT_LT(car.SpeedKmh(), 5.0f);
}

// Left to fall (no marshal), a car reaches the speed its drag allows and keeps it: the
// downforce presses tyres onto a road, it does not pull a falling car ever faster (which
// ran past any number within 20 s).
TEST_F(OffWorldTest, AFallingCarKeepsAFiniteSpeed) {
  vehicle_kit::CarController& car = ThrowThePlayerOff();
  runtime.Destroy(*runtime.FindObjectOfType<game::LapRaceMarshal>());
  float fastest = 0.0f;
  for (int second = 0; second < 120; ++second) {
    player->RunFor(1.0f);
    const float kmh = car.SpeedKmh();
    ASSERT_TRUE(std::isfinite(kmh)) << "after " << second << " s of falling";
    fastest = std::max(fastest, kmh);
  }
  const float terminal = std::sqrt(car.Body()->mass * 9.81f / car.dragCoefficient) * 3.6f;
  EXPECT_LT(fastest, terminal * 1.01f);
  EXPECT_GT(fastest, terminal * 0.9f) << "it did fall";
}

// A whole race of either kind with the bots at the wheel, every car dropped through
// the ground mid-race: the marshals put them back, the race finishes, the telemetry
// holds numbers only and the store what the race banked.
TEST(OffWorldRace, ARaceWithItsCarsOffTheWorldWritesNumbersOnly) {
  for (const content::RaceKind kind : {content::RaceKind::Lap, content::RaceKind::OwnRace}) {
    SCOPED_TRACE(kind == content::RaceKind::Lap ? "lap race" : "own race");
    engine::Log::Capture log;
    testing_support::TempDir dir;
    content::RaceOptions options = testing_support::OneLapRace(0, 3, dir.File("progress.db"));
    options.kind = kind;
    options.telemetry = dir.File("race.csv");
    int frame = 0;
    options.onFrame = [&](engine::Runtime& runtime) {
      if (++frame != 1200) return;  // racing, in either kind of race
      for (const auto& entry : vehicle_kit::CarRegistry::Get().Cars()) Push(*entry.body, kBelowTheWorld);
      std::vector<game::CarEngine*> ownCars;
      runtime.ActiveScene().FindObjectsOfType(ownCars);
      for (game::CarEngine* car : ownCars) Push(*car->Body(), kBelowTheWorld);
    };
    const content::RaceResult r = testing_support::RaceOrFail(options);
    EXPECT_TRUE(r.finished);
    const size_t cars = kind == content::RaceKind::Lap ? r.lap.rows.size() : r.own.cars.size();
    EXPECT_GE(static_cast<size_t>(kind == content::RaceKind::Lap ? r.lap.resets : r.own.marshalResets), cars)
        << "every car was put back";
    EXPECT_GE(frame, 1200);
    std::ifstream csv(dir.File("race.csv"));
    std::string line;
    int rows = 0;
    while (std::getline(csv, line)) {
      ++rows;
      for (const char* bad : {"nan", "inf"}) ASSERT_EQ(line.find(bad), std::string::npos) << "row " << rows << ": " << line;
    }
    EXPECT_GT(rows, 600);
    engine::Store store(dir.File("progress.db"));
    EXPECT_EQ(store.GetInt(game::keys::TotalScores.name, 0), r.lap.driftPoints);
    EXPECT_GE(r.lap.driftPoints, 0);
    EXPECT_LT(r.lap.driftPoints, 100000);
  }
}

// The own race's cars leave the world on the grid, behind the start line (their progress
// still 0: the marshal left them there and the race never ended), or are thrown 5 km aside
// mid-race (progress closed half that gap at once and the race ended in a frame): each is
// put back, its progress never leaps, and the race runs to its finish with every car home.
TEST(OffWorldRace, AnOwnCarOffTheRouteIsPutBackAndCountsOnFromWhereItWas) {
  struct Case {
    const char* name;
    int frame;
    engine::Vec3 by;
  };
  for (const Case& c : {Case{"through the ground on the grid", 60, kBelowTheWorld},
                        Case{"thrown aside mid-race", 1200, kOffTheWorld}}) {
    SCOPED_TRACE(c.name);
    engine::Log::Capture log;
    testing_support::TempDir dir;
    content::RaceOptions options = testing_support::OneLapRace(0, 3, dir.File("progress.db"));
    options.kind = content::RaceKind::OwnRace;
    int frame = 0;
    std::vector<game::TrackManager*> trackers;
    std::vector<float> last;
    float leap = 0.0f;  // the most progress any race car gained in one frame
    options.onFrame = [&](engine::Runtime& runtime) {
      if (++frame == 1) {
        runtime.ActiveScene().FindObjectsOfType(trackers);
        std::erase_if(trackers, [](game::TrackManager* t) { return !t->GetSceneObject().GetComponent<content::RaceEntry>(); });
        last.assign(trackers.size(), 0.0f);
      }
      for (size_t k = 0; k < trackers.size(); ++k) {
        leap = std::max(leap, trackers[k]->_progressDistance - last[k]);
        last[k] = trackers[k]->_progressDistance;
      }
      if (frame != c.frame) return;
      if (c.frame > 1000) {
        for (game::TrackManager* t : trackers) ASSERT_GT(t->_progressDistance, 0.0f) << "over the line, racing";
      } else {
        for (game::TrackManager* t : trackers) ASSERT_EQ(t->_progressDistance, 0.0f) << "behind the line";
      }
      std::vector<game::CarEngine*> cars;
      runtime.ActiveScene().FindObjectsOfType(cars);
      for (game::CarEngine* car : cars) Push(*car->Body(), c.by);
    };
    const content::RaceResult r = testing_support::RaceOrFail(options);
    ASSERT_EQ(trackers.size(), r.own.cars.size());
    EXPECT_TRUE(r.finished);
    EXPECT_LT(leap, 10.0f) << "metres of progress in one frame";
    for (const content::OwnRaceCar& car : r.own.cars) {
      SCOPED_TRACE(car.name);
      EXPECT_FALSE(car.resetsAt.empty()) << "put back";
      EXPECT_TRUE(car.finishTime.has_value()) << "home";
      EXPECT_EQ(car.lap, 2) << "one lap, not more";
    }
  }
}

}  // namespace
