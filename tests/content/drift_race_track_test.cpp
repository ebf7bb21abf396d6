// The race of the game's own cars, end to end on the real engine: the scene as
// the scene list builds it, the bot at the player's wheel through the input axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/core/random.h"

#include "content/own_race_bot.h"
#include "content/race_marshal.h"
#include "content/race_scene.h"
#include "content/resource_root.h"
#include "content/scenes/drift_race_track.h"
#include "game/state/scene_names.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_control.h"
#include "game/vehicles/car_engine.h"
#include "runtime_fixture.h"

namespace {

using game::TrackManager;

class DriftRaceTrackTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    engine::Random::Shared().Seed(1);
    runtime.GetResources().SetRoot(content::ResourceRoot());
    content::AddGameScenes(runtime);
    ASSERT_TRUE(runtime.LoadScene(game::scenes::kRaceTrack));
    Frames(1);
    for (const char* name : {"Player Car", "Rival Car 1", "Rival Car 2", "Rival Car 3"}) {
      engine::GameObject* car = runtime.FindActive(name);
      ASSERT_NE(car, nullptr) << name;
      cars.push_back(car);
      trackers.push_back(car->GetComponent<TrackManager>());
      ASSERT_NE(trackers.back(), nullptr) << name;
    }
  }
  std::vector<engine::GameObject*> cars;
  std::vector<TrackManager*> trackers;
};

TEST_F(DriftRaceTrackTest, FourOwnCarsEachFollowTheirTrackerOnOneRoute) {
  game::WaypointManager* route = trackers[0]->_waypointManager.Get();
  ASSERT_NE(route, nullptr);
  EXPECT_NEAR(route->distances[route->numNodes], TrackManager::kLapLength, 0.01f);
  EXPECT_NE(cars[0]->GetComponent<game::CarControl>(), nullptr);
  EXPECT_EQ(cars[0]->GetComponent<game::AiControl>(), nullptr);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(cars[k]->GetComponent<game::CarEngine>(), nullptr);
    EXPECT_EQ(trackers[k]->_waypointManager.Get(), route);
    ASSERT_TRUE(trackers[k]->_target);
    if (k == 0) continue;
    auto* ai = cars[k]->GetComponent<game::AiControl>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(cars[k]->GetComponent<game::CarControl>(), nullptr);
    EXPECT_TRUE(ai->_start);
    // The AI steers for the very object its tracker moves.
    EXPECT_EQ(ai->_target.Get(), trackers[k]->_target.Get());
  }
}

TEST_F(DriftRaceTrackTest, EveryCarCompletesEveryLapWithoutGettingStuck) {
  runtime.CreateObject("Bot").AddComponent<content::OwnRaceBot>();
  constexpr int kLaps = 2;
  const float goal = kLaps * TrackManager::kLapLength;
  std::array<float, 4> last{}, lastGain{}, longestStall{};
  int topGear = 0;
  float topSpeed = 0.0f;
  auto* player = cars[0]->GetComponent<game::CarEngine>();
  auto& time = runtime.GetTime();
  while (time.time < 300.0f) {
    Frames(1);
    bool allHome = true;
    for (size_t k = 0; k < 4; ++k) {
      float p = trackers[k]->_progressDistance;
      if (p >= goal) continue;
      allHome = false;
      if (p > last[k]) lastGain[k] = time.time;
      last[k] = p;
      if (p <= 0.0f) lastGain[k] = time.time;  // still on the grid, behind the start line
      longestStall[k] = std::max(longestStall[k], time.time - lastGain[k]);
    }
    topGear = std::max(topGear, player->GetCurrentGear());
    topSpeed = std::max(topSpeed, player->CurrentSpeed());
    if (allHome) break;
  }
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(trackers[k]->_progressDistance, goal);
    EXPECT_EQ(trackers[k]->CurrentLap(), kLaps + 1);
    EXPECT_LT(longestStall[k], 3.0f);
  }
  // The main straight is long enough for the sixth gear and the top speed.
  EXPECT_EQ(topGear, 5);
  EXPECT_GT(topSpeed, 0.95f * player->GetTopSpeed());
}

TEST_F(DriftRaceTrackTest, MarshalPutsACarThatMakesNoProgressBackOnTheRoute) {
  auto* marshal = runtime.FindObjectOfType<content::RaceMarshal>();
  ASSERT_NE(marshal, nullptr);
  RunFor(8.0f);  // the rivals are over the start line; the player, with nobody driving, is not
  game::WaypointManager& route = *trackers[1]->_waypointManager;
  const float progress = trackers[1]->_progressDistance;
  ASSERT_GT(progress, 10.0f);
  // The driver gives up 10 m back: no progress from here on.
  cars[1]->GetComponent<game::AiControl>()->_start = false;
  cars[1]->GetTransform().SetPosition(route.GetRoutePosition(progress - 10.0f));
  cars[1]->GetComponent<game::CarEngine>()->Body()->SetVelocity({});
  RunFor(marshal->stuckTime - 0.5f);
  EXPECT_EQ(marshal->resets, 0);
  RunFor(1.0f);
  EXPECT_EQ(marshal->resets, 1);
  game::RoutePoint at = route.GetRoutePoint(progress);
  EXPECT_LT(engine::Distance(cars[1]->GetTransform().Position(), at.position), 1.0f);
  EXPECT_GT(engine::Dot(cars[1]->GetTransform().Forward(), at.direction), 0.95f);
  EXPECT_EQ(trackers[0]->_progressDistance, 0.0f);  // the player's car, still on the grid, was left alone
}

}  // namespace
