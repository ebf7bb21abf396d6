// The player-bot of the own race drives the player's car through its axes round the
// race track: it must keep the car on its line where the player's steering lock has
// narrowed to a few degrees (the fast right-hander 920 m into the lap put it into the
// wall, lap after lap, when the stick followed the aim's angle alone), and get by the
// cars in its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "content/cars/own_car.h"
#include "content/play/own_race_bot.h"
#include "content/scenes/own_race_traffic.h"
#include "content/resource_root.h"
#include "content/tracks/route_track.h"
#include "engine/scene/scene_object.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_engine.h"
#include "runtime_fixture.h"

namespace {

class OwnRaceBotTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    runtime.GetResources().SetRoot(content::ResourceRoot());
    built = content::BuildRouteTrack(content::LoadRouteTrack("drift_race_track"), game::TrackManager::kLapLength);
    setup = content::LoadOwnCar("own_car");
  }
  // A car of the own model on the route's first grid slot or `at` metres along it, with its tracker.
  struct Car {
    game::CarEngine* car;
    game::TrackManager* tracker;
  };
  Car MakeCar(const std::string& name, const content::OwnCarSetup& with, content::OwnCarDriver driver,
              std::optional<float> at = std::nullopt) {
    engine::Runtime::BuildScope scope(runtime);
    engine::Transform& target = Create(name + " Target").GetTransform();
    engine::SceneObject& root = Create(name);
    if (at) {
      const game::RoutePoint on = built.route->GetRoutePoint(*at);
      root.GetTransform().SetPositionAndRotation(on.position, engine::Quat::LookRotation(on.direction, engine::Vec3::Up()));
    } else {
      root.GetTransform().SetPositionAndRotation(built.track.grid.front().position, built.track.grid.front().rotation);
    }
    Car made{&content::BuildOwnCar(root, with, driver, &target), nullptr};
    made.tracker = &content::AddRouteTracker(root, *built.route, target, with);
    if (auto* ai = root.GetComponent<game::AiControl>()) ai->_start = true;
    return made;
  }
  // The player's car on the grid, the bot at its wheel.
  Car MakeBotCar() {
    Car made = MakeCar("Player Car", setup, content::OwnCarDriver::Player);
    engine::Runtime::BuildScope scope(runtime);
    Create("OwnRaceBot").AddComponent<content::OwnRaceBot>();
    return made;
  }
  content::RouteTrack built;
  content::OwnCarSetup setup;
};

TEST_F(OwnRaceBotTest, KeepsThePlayersCarOnItsLineThroughTheFastBends) {
  const auto [car, tracker] = MakeBotCar();
  // Two laps: the second from a flying start, at full pace into every bend.
  float widest = 0.0f, fastest = 0.0f;
  const float goal = 2.0f * game::TrackManager::kLapLength;
  for (int i = 0; i < static_cast<int>(240.0f / kFrame) && tracker->_progressDistance < goal; ++i) {
    Frames(1);
    const engine::Vec3 on = built.route->GetRoutePosition(tracker->_progressDistance);
    engine::Vec3 off = car->GetTransform().Position() - on;
    off.y = 0.0f;
    if (tracker->_progressDistance > 50.0f) widest = std::max(widest, off.Length());
    fastest = std::max(fastest, car->GetCurrentMPS());
  }
  EXPECT_GE(tracker->_progressDistance, goal) << "two laps within four minutes";
  EXPECT_GT(fastest, 40.0f) << "at racing speed, where the player's lock is a few degrees";
  // The road is 14 m wide, 7 m either side of the route. Following the aim's angle
  // alone the car ran 3.3 m wide of it here (5.5 m into the wall before the tyres
  // reported slip speeds); steering by the wheel angle the bend needs, under a metre.
  EXPECT_LT(widest, 2.0f) << "metres off the line at the widest";
}

// Held by the start lights the bot's car cannot move however it wants to: that is not
// being stuck. It read as stuck and backed away from the green light at full throttle
// for over a second, into the car behind it.
TEST_F(OwnRaceBotTest, GoesForwardFromTheGreenLight) {
  const auto [car, tracker] = MakeBotCar();
  car->_start = false;  // the lights hold the car
  RunFor(3.0f);
  car->_start = true;
  float slowest = 0.0f;
  for (int i = 0; i < static_cast<int>(2.0f / kFrame); ++i) {
    Frames(1);
    slowest = std::min(slowest, car->GetCurrentMPS());
  }
  EXPECT_GT(slowest, -0.5f) << "m/s backwards after the green light";
  EXPECT_GT(car->GetCurrentMPS(), 2.5f) << "away up the road";
}

// A slower car ahead on the road: the bot, and an AI driver with its eye on the traffic,
// move across to a clear lane and go by without touching it. Without it the bot ran into
// the back of the car in front at every corner of the first lap (and out of one such
// shunt into the wall), and the AI drivers touched, swerved a metre and fell back.
TEST_F(OwnRaceBotTest, GoesByASlowerCarAheadWithoutTouchingIt) {
  for (bool bot : {true, false}) {
    SCOPED_TRACE(bot ? "the bot" : "an AI driver");
    const auto [car, tracker] = bot ? MakeBotCar() : MakeCar("Fast Car", setup, content::OwnCarDriver::Ai);
    if (!bot) {
      engine::Runtime::BuildScope scope(runtime);
      car->GetSceneObject().AddComponent<content::OwnRaceTrafficAdvice>();
    }
    // On the main straight 40 m ahead, at about half the pace.
    content::OwnCarSetup slower = setup;
    slower.topSpeed = 55.0f;
    const auto [slow, slowTracker] = MakeCar("Slow Car", slower, content::OwnCarDriver::Ai, 40.0f);
    bool touched = false;
    for (int i = 0; i < static_cast<int>(90.0f / kFrame) && tracker->_progressDistance < slowTracker->_progressDistance + 30.0f;
         ++i) {
      Frames(1);
      // The car in the slow car's frame: bodies 1.8 m wide and 4.2 m long overlap.
      const engine::Vec3 local = slow->GetTransform().InverseTransformPoint(car->GetTransform().Position());
      touched = touched || (std::fabs(local.x) < 1.9f && std::fabs(local.z) < 4.3f);
    }
    EXPECT_GT(tracker->_progressDistance, slowTracker->_progressDistance + 30.0f) << "by and away";
    EXPECT_GT(slowTracker->_progressDistance, 100.0f) << "the slow car was driving";
    EXPECT_FALSE(touched);
    car->GetSceneObject().SetActive(false);
    slow->GetSceneObject().SetActive(false);
    for (engine::SceneObject* bots = runtime.FindActive("OwnRaceBot"); bots; bots = runtime.FindActive("OwnRaceBot"))
      bots->SetActive(false);
  }
}

// Two rivals of the own race a few per cent apart in pace, the faster one starting behind:
// it takes a lane to the side and gets by within a lap, without touching the other car.
// Behind a car 5 % slower it used to stay stuck for most of the lap: each bend pulled it
// back into the slower car's lane (the driver aims far up the road), where it was held at
// that car's pace, and its lane flipped sides from one bend to the next.
TEST_F(OwnRaceBotTest, AFasterRivalBehindGetsByASlowerOneAhead) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    runtime.GetRandom().Seed(seed);  // each driver's wander
    content::OwnCarSetup slower = setup;
    slower.topSpeed *= 0.92f;
    slower.aiCautiousSpeedFactor *= 0.92f;
    const auto [slow, slowTracker] = MakeCar("Slow Car", slower, content::OwnCarDriver::Ai, 30.0f);
    const auto [fast, fastTracker] = MakeCar("Fast Car", setup, content::OwnCarDriver::Ai, 15.0f);
    {
      engine::Runtime::BuildScope scope(runtime);
      for (game::CarEngine* car : {slow, fast}) {
        car->GetSceneObject().AddComponent<content::OwnRaceTrafficAdvice>();
        car->GetSceneObject().AddComponent<content::CarContacts>();
      }
    }
    float by = -1.0f;  // route metres where the faster car was a car length ahead
    for (int i = 0; i < static_cast<int>(80.0f / kFrame) && by < 0.0f; ++i) {
      Frames(1);
      if (fastTracker->_progressDistance > slowTracker->_progressDistance + 5.0f) by = fastTracker->_progressDistance;
    }
    EXPECT_GT(by, 0.0f) << "still behind after 80 s";
    EXPECT_LT(by, game::TrackManager::kLapLength) << "by within the first lap";
    EXPECT_EQ(fast->GetSceneObject().GetComponent<content::CarContacts>()->touches, 0);
    EXPECT_EQ(slow->GetSceneObject().GetComponent<content::CarContacts>()->touches, 0);
    slow->GetSceneObject().SetActive(false);
    fast->GetSceneObject().SetActive(false);
  }
}

}  // namespace
