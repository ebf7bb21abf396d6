// A car that leaves the world: the lap race's marshal puts it back on the route, and
// nothing of its fall (no NaN, no runaway speed) reaches a readout, the telemetry or the store.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "content/ui/screen_player.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/store/store.h"
#include "game/vehicles/car_engine.h"
#include "game/race/lap_race_marshal.h"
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

}  // namespace
