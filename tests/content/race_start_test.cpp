// The lap race's start as a player meets it: the gantry's lamps light one at a time,
// every car waits on the grid until they all go out, and the race clock starts then.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "content/play/race_runner.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/store/store.h"
#include "game/presentation/start_gantry.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "game_fixture.h"
#include "runtime_fixture.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace {

// Both tests run a whole race through content::RunRace and look inside it with the onFrame
// callback, which is handed the live runtime. The callback gathers readings into locals it
// captures by reference, and the expectations on those readings come after RunRace returns. The
// lamp test samples the gantry and the cars on every frame, while the paint test first fills the
// store the race will open and then needs one reading of the player's car.
TEST(RaceStart, LampsLightInTurnAndTheCarsWaitForThemToGoOut) {
  engine::Log::Capture log;
  testing_support::TempDir dir;
  content::RaceOptions options = testing_support::OneLapRace(0, 1, dir.File("progress.db"));
  std::vector<int> litSteps;  // each new number of lit lamps
  int wrongLamps = 0, cars = 0;
  float fastestWhileHeld = 0.0f, releasedAt = -1.0f, clockAtRelease = -1.0f, goTime = 0.0f, firstFrame = -1.0f;
  bool movedAfter = false;
  options.onFrame = [&](engine::Runtime& runtime) {
    const float now = runtime.GetTime().time;
    if (firstFrame < 0.0f) firstFrame = now;
    auto* gantry = runtime.FindObjectOfType<game::StartGantry>();
    // A failed ASSERT in a lambda leaves the lambda alone: the test is marked failed and this
    // frame's readings are skipped.
    ASSERT_NE(gantry, nullptr);
    ASSERT_EQ(gantry->lamps.size(), 5u);
    goTime = gantry->GoTime();
    // Only a change is recorded, so a count that holds for many frames gives one entry, and a
    // skipped lamp would leave a gap in the list.
    if (litSteps.empty() || litSteps.back() != gantry->Lit()) litSteps.push_back(gantry->Lit());
    // With Lit() at 2, lamps 0 and 1 must have lampOn and lamps 2 to 4 lampOff; each mismatch in a
    // frame adds one.
    for (size_t k = 0; k < gantry->lamps.size(); ++k)
      wrongLamps += gantry->lamps[k]->material != (static_cast<int>(k) < gantry->Lit() ? gantry->lampOn : gantry->lampOff);
    std::vector<vehicle_kit::CarController*> found;
    runtime.ActiveScene().FindObjectsOfType(found);
    cars = std::max(cars, static_cast<int>(found.size()));
    for (auto* car : found) {
      const float speed = car->Body() ? car->Body()->Velocity().Length() : 0.0f;
      if (!gantry->Released()) fastestWhileHeld = std::max(fastestWhileHeld, speed);
      else if (speed > 5.0f) movedAfter = true;
    }
    // A negative releasedAt means no release seen yet, so both times are taken once, on the first
    // frame that finds the gantry released.
    if (gantry->Released() && releasedAt < 0.0f) {
      releasedAt = now;
      clockAtRelease = game::LapsManager::instance->startTime;
    }
  };
  std::ostringstream progress;
  std::string error;
  auto result = content::RunRace(options, progress, error);
  ASSERT_TRUE(result) << error;
  EXPECT_EQ(litSteps, (std::vector<int>{0, 1, 2, 3, 4, 5, 0})) << "one lamp after another, then all out";
  EXPECT_EQ(wrongLamps, 0);
  EXPECT_EQ(cars, 5) << "the player, three AI cars and the off-road spawner's";
  EXPECT_LT(fastestWhileHeld, 0.5f) << "m/s: no car leaves the grid before the go";
  EXPECT_TRUE(movedAfter);
  EXPECT_NEAR(releasedAt - firstFrame, goTime, 0.05f);
  EXPECT_NEAR(clockAtRelease, releasedAt, 0.021f) << "the race is timed from the go";
}

// `drift play --level N` goes straight to the race: the car still wears the paint the
// garage's shop equipped, as it does when the race is reached through the menus.
TEST(RaceStart, ThePlayersCarWearsTheEquippedPaint) {
  struct Case {
    const char* what;
    int equipped;
    engine::Color paint;
  } cases[] = {{"Arctic bought and equipped", 1, {0.92f, 0.93f, 0.95f, 1.0f}},
               {"the factory paint", 0, {0.10f, 0.10f, 0.12f, 1.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Log::Capture log;
    testing_support::TempDir dir;
    {
      // The inner block destroys this store before the race is given the same file.
      engine::Store store(dir.File("progress.db"));
      // Colour 1 is bought in both cases, so the second one shows that the paint follows the
      // equipped key and not the purchase.
      store.SetInt(game::keys::ColorBought("Kuro", 1), 1);
      store.SetInt(game::keys::EquippedColor("Kuro"), c.equipped);
    }
    content::RaceOptions options;
    options.lap.level = 0;
    options.lap.character = "Kuro";
    options.lap.aiCars = 0;
    options.lap.offroadSpawner = false;
    options.laps = 1;
    options.storePath = dir.File("progress.db");
    options.progressEvery = 0.0f;
    engine::Color worn = engine::Color::Clear();
    options.onFrame = [&](engine::Runtime&) {
      // Alpha doubles as the flag for a reading taken: once an opaque paint is stored, later
      // frames return here.
      if (worn.a > 0.0f) return;
      auto* car = vehicle_kit::PlayerRegistry::Get().PlayerVehicle();
      ASSERT_NE(car, nullptr);
      engine::Transform* body = car->GetTransform().Find("Body");
      ASSERT_NE(body, nullptr);
      worn = body->GetSceneObject().GetComponent<engine::MeshRenderer>()->material->color;
    };
    std::ostringstream progress;
    std::string error;
    ASSERT_TRUE(content::RunRace(options, progress, error)) << error;
    EXPECT_NEAR(worn.r, c.paint.r, 1e-4f);
    EXPECT_NEAR(worn.g, c.paint.g, 1e-4f);
    EXPECT_NEAR(worn.b, c.paint.b, 1e-4f);
  }
}

}  // namespace
