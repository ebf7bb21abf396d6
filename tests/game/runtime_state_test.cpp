// The game's static single instances, the lap count and the published level
// belong to one runtime: the next runtime starts without them.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "game/presentation/time_show.h"
#include "game/progression/color_shop.h"
#include "game/progression/level_manager.h"
#include "game/progression/random_car_names.h"
#include "game/progression/random_color_manager.h"
#include "game/progression/shop_alert.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"

namespace {

using namespace game;

// State as it must be with no race manager, single instance or published level around; checked at
// the start of each runtime and again after the last one is gone.
void ExpectFresh() {
  EXPECT_FALSE(LapsManager::instance);
  EXPECT_EQ(LapsManager::lapsCount, 1) << "one lap before any race manager ran";
  EXPECT_EQ(LevelManager::level, nullptr);
  EXPECT_FALSE(RandomCarNames::instance);
  EXPECT_FALSE(RandomColorManager::instance);
  EXPECT_FALSE(ShopAlert::instance);
  EXPECT_FALSE(ColorShop::instance);
  EXPECT_FALSE(TimeShow::instance);
}

TEST(GameRuntimeState, ASecondRuntimeStartsWithoutTheFirstOnesInstancesLapsAndLevel) {
  engine::Log::Capture log;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    engine::Runtime runtime;
    ExpectFresh();
    {
      engine::Runtime::BuildScope scope(runtime);
      runtime.CreateObject("RaceManager").AddComponent<LapsManager>();
      engine::SceneObject& singles = runtime.CreateObject("Singles");
      singles.AddComponent<RandomCarNames>();
      singles.AddComponent<RandomColorManager>();
      singles.AddComponent<ShopAlert>();
      singles.AddComponent<ColorShop>();
      singles.AddComponent<TimeShow>();
    }
    // The race manager picks this up during the frame below, which is why 4 replaces the default
    // of 1.
    progress::Set(keys::LapsCount, 4);
    // A level held by a static shared_ptr would outlive the runtime unless the teardown resets it.
    LevelManager::level = std::make_shared<const LevelSO>();
    runtime.Frame(1.0f / 60.0f);
    EXPECT_TRUE(LapsManager::instance && RandomCarNames::instance && RandomColorManager::instance &&
                ShopAlert::instance && ColorShop::instance && TimeShow::instance);
    EXPECT_EQ(LapsManager::lapsCount, 4);
  }
  // No runtime is alive here, so the statics must have been cleared when the last one was
  // destroyed rather than when a new one was built.
  ExpectFresh();
}

}  // namespace
