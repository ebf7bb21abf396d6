/*
 * Checks how the stored character name becomes the player's car. A test registers car templates,
 * stores a name and then builds the scene; the order matters, because the spawn point creates the
 * car while the scene is being built and waits until its first frame to register it with
 * PlayerRegistry. Along the way it switches the car to player settings and points the drift
 * manager's raycastSpot at the marker inside the car. A name without a template logs an error and
 * leaves the race without a player car, unless a usable fallback is given.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/drift/drift_collision.h"
#include "game/drift/drift_manager.h"
#include "game/state/progress_keys.h"
#include "game/vehicles/player_spawn_point.h"
#include "game/vehicles/raycast_spot.h"
#include "runtime_fixture.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace {

namespace keys = game::keys;
using vehicle_kit::CarController;

class PlayerSpawn : public testing_support::RuntimeTest {
 protected:
  const engine::Vec3 kSpawnPos{10.0f, 0.5f, -4.0f};
  const engine::Quat kSpawnRot = engine::Quat::Euler(0.0f, 90.0f, 0.0f);
  game::DriftManager* dm = nullptr;
  game::PlayerSpawnPoint* spawn = nullptr;

  // A player car as the character store's templates are made: controller,
  // wall sensor, and the ray origin marked somewhere below the root.
  void AddCarTemplate(const std::string& name) {
    runtime.GetResources().AddTemplate(name, [](engine::SceneObject& root) {
      engine::Runtime& rt = engine::Runtime::Current();
      // Set to the opposite of what the spawned car must end up with, so the test sees the spawn
      // point clear it.
      root.AddComponent<CarController>().externalController = true;
      root.AddComponent<game::DriftCollision>();
      engine::SceneObject& chassis = rt.CreateObject("Chassis", &root.GetTransform());
      // The marker sits two levels below the root, so a search of direct children would miss it.
      engine::SceneObject& spot = rt.CreateObject("Under Floor", &chassis.GetTransform());
      spot.GetTransform().SetLocalPosition({0.0f, -0.3f, 0.5f});
      spot.AddComponent<game::RaycastSpot>();
    });
  }

  void BuildRaceScene(const std::string& fallback = "") {
    // The car exists once this scope has closed, so the spawn point's pose and fallbackPlayer must
    // be set inside it.
    engine::Runtime::BuildScope scope(runtime);
    dm = &Create("Drift Manager").AddComponent<game::DriftManager>();
    engine::SceneObject& point = Create("Player Spawn");
    point.GetTransform().SetPositionAndRotation(kSpawnPos, kSpawnRot);
    spawn = &point.AddComponent<game::PlayerSpawnPoint>();
    spawn->fallbackPlayer = fallback;
  }

  std::vector<CarController*> Cars() {
    std::vector<CarController*> out;
    runtime.ActiveScene().FindObjectsOfType(out, true);
    return out;
  }
};

struct MissingCase {
  const char* testName;
  std::optional<std::string> stored;  // nullopt: never selected
  const char* expectedError;
};
// GoogleTest finds this function by its name and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.testName; }

class PlayerSpawnMissing : public PlayerSpawn, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(PlayerSpawnMissing, LogsOnceAndTheRaceStartsWithoutAPlayerCar) {
  const MissingCase& c = GetParam();
  AddCarTemplate("Nova");
  // With nullopt the key stays absent, which is a different start from storing a name that no
  // template has.
  if (c.stored) game::progress::Set(keys::CharacterSelected, *c.stored);
  BuildRaceScene();
  Frames(10);
  // Ten frames and a count of one: the failed lookup is not repeated per frame.
  EXPECT_EQ(log.Count(c.expectedError), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.expectedError));
  EXPECT_TRUE(Cars().empty());
  EXPECT_EQ(spawn->Player(), nullptr);
  EXPECT_EQ(vehicle_kit::PlayerRegistry::Get().PlayerVehicle(), nullptr);
  EXPECT_FALSE(dm->raycastSpot);
  EXPECT_TRUE(game::progress::Store().HasKey(keys::Cash.name)) << "the rest of the scene still runs";
}

// Storing nova against the template Nova shows that names are matched by case. The strings
// returned by the lambda become part of the test names, so they must stay unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Missing, PlayerSpawnMissing,
    ::testing::Values(MissingCase{"FreshStore", std::nullopt, "Cant find player []"},
                      MissingCase{"UnknownName", std::string("Ghost"), "Cant find player [Ghost]"},
                      MissingCase{"OtherCase", std::string("nova"), "Cant find player [nova]"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.testName); });

// A stored character the game has no car for must not make every race unplayable.
TEST_F(PlayerSpawn, StoredCharacterWithoutACarFallsBackToTheFirstCharacter) {
  AddCarTemplate("Nova");
  game::progress::Set(keys::CharacterSelected, "Ghost");
  BuildRaceScene("Nova");
  Frames(1);
  // Both lines are expected: the failed lookup keeps its own error even though the fallback then
  // succeeds.
  EXPECT_EQ(log.Count("Cant find player [Ghost]"), 1);
  EXPECT_EQ(log.Count("No car for the stored character [Ghost]: driving the first character [Nova] instead"), 1);
  auto cars = Cars();
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_EQ(cars[0]->GetSceneObject().Name(), "Nova");
  EXPECT_EQ(vehicle_kit::PlayerRegistry::Get().PlayerVehicle(), cars[0]);
  EXPECT_TRUE(dm->raycastSpot);
  EXPECT_EQ(game::progress::Get(keys::CharacterSelected), "Ghost") << "the stored choice is the player's";
}

TEST_F(PlayerSpawn, StoredNameSpawnsOneCarAtThePointAndAimsTheScorersRay) {
  AddCarTemplate("Nova");
  AddCarTemplate("Vega");
  // Two templates are registered and the second is chosen, so a spawn point that simply took the
  // first would fail.
  game::progress::Set(keys::CharacterSelected, "Vega");
  BuildRaceScene();

  auto cars = Cars();
  ASSERT_EQ(cars.size(), 1u);
  CarController* car = cars[0];
  EXPECT_EQ(car->GetSceneObject().Name(), "Vega");
  EXPECT_EQ(spawn->Player(), car);
  EXPECT_EQ(engine::Distance(car->GetTransform().Position(), kSpawnPos), 0.0f);
  EXPECT_LT(engine::Angle(car->GetTransform().Rotation(), kSpawnRot), 0.01f);
  EXPECT_TRUE(car->useDriftManager);
  EXPECT_FALSE(car->externalController);
  auto* marker = car->GetSceneObject().GetComponentInChildren<game::RaycastSpot>();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(dm->raycastSpot.Get(), &marker->GetTransform());
  EXPECT_TRUE(log.Lines().empty());

  // Registration waits for the spawn point's first frame.
  EXPECT_EQ(vehicle_kit::PlayerRegistry::Get().PlayerVehicle(), nullptr);
  Frames(1);
  EXPECT_EQ(vehicle_kit::PlayerRegistry::Get().PlayerVehicle(), car);
  EXPECT_TRUE(car->playerControlled);
  EXPECT_EQ(Cars().size(), 1u);
  EXPECT_EQ(car->Scorer(), dm) << "the spawned car reports to the scene's scorer";
}

}  // namespace
