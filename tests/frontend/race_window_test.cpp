// The bot's race in a window (drift play --bot) runs at the headless race's frame step
// with the window's events pumped before every frame, so a seed gives the race of
// drift race. Only a few frames are drawn, to keep it quick. Skipped where no window
// can be opened.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "game/race/ghost_car.h"
#include "content/play/own_race_runner.h"
#include "content/play/race_runner.h"
#include "frontend/race_window.h"
#include "frontend/window.h"
#include "test_window.h"
#include "runtime_fixture.h"
#include "tests/content/race_compare.h"

namespace {

class RaceWindow : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<frontend::Window> window;
  int frames = 0;

  void SetUp() override {
    const frontend::WindowOptions options = test_window::Options("race window test", 320, 180);  // the bot drives
    std::string error;
    window = frontend::Window::Open(options, &error);
    if (!window) GTEST_SKIP() << "no window here: " << error;
  }

  // A one-lap race headless, then the same in the window, each on a store of its own.
  std::pair<content::RaceResult, content::RaceResult> HeadlessThenShown(content::RaceOptions options) {
    options.laps = 1;
    options.progressEvery = 0.0f;
    options.storePath = dir.File("headless.db");
    std::ostringstream progress;
    std::string error;
    auto headless = content::RunRace(options, progress, error);
    EXPECT_TRUE(headless) << error;
    options.storePath = dir.File("window.db");
    Show(options);
    auto shown = content::RunRace(options, progress, error);
    EXPECT_TRUE(shown) << error;
    return {headless.value_or(content::RaceResult{}), shown.value_or(content::RaceResult{})};
  }

  // The window's hooks as drift play --bot sets them, drawing one frame in 500.
  template <class Options>
  void Show(Options& options) {
    frontend::ShowRaceInWindow(*window, options, /*paced=*/false);
    auto prepared = options.onPrepared;
    options.onPrepared = [this, prepared](engine::Runtime& runtime) {
      prepared(runtime);
      runtime.onRender = [this, draw = runtime.onRender] {
        if (frames++ % 500 == 0) draw();
      };
    };
  }
};

TEST_F(RaceWindow, ALapRaceInTheWindowIsTheHeadlessRace) {
  content::RaceOptions options;
  options.seed = 9;
  const auto [headless, shown] = HeadlessThenShown(options);
  EXPECT_EQ(frames, shown.frames + 1) << "every frame went through the window";
  ASSERT_TRUE(shown.finished);
  testing_support::ExpectSameRace(headless, shown);
}

TEST_F(RaceWindow, TheOwnRaceInTheWindowIsTheHeadlessRace) {
  content::RaceOptions options;
  options.kind = content::RaceKind::OwnRace;
  options.seed = 4;
  const auto [headless, shown] = HeadlessThenShown(options);
  EXPECT_GT(frames, 0);
  testing_support::ExpectSameRace(headless, shown);
}

// The best lap of a race with traffic, then a race alone beside its ghost: the ghost
// car is blended over the road while shown, and not drawn once switched off.
TEST_F(RaceWindow, TheGhostCarIsDrawnSeeThrough) {
  content::RaceOptions options;
  options.laps = 1;
  options.seed = 3;
  options.progressEvery = 0.0f;
  options.storePath = dir.File("p.db");
  std::ostringstream progress;
  std::string error;
  ASSERT_TRUE(content::RunRace(options, progress, error)) << error;

  options.lap.aiCars = 0;
  options.lap.offroadSpawner = false;
  Show(options);
  int shown = -1, hidden = -1;
  options.onFrame = [&](engine::Runtime& runtime) {
    auto* ghost = runtime.FindObjectOfType<game::GhostCar>();
    if (!ghost || runtime.GetTime().time < 12.0f || hidden >= 0) return;
    if (shown < 0) {
      EXPECT_TRUE(ghost->Visible());
      window->Render(runtime);
      shown = window->SceneStats().seeThroughDraws;
      ghost->SetShown(false);
    } else {
      window->Render(runtime);
      hidden = window->SceneStats().seeThroughDraws;
    }
  };
  ASSERT_TRUE(content::RunRace(options, progress, error)) << error;
  EXPECT_GT(shown, 0) << "the ghost's parts are drawn blended";
  EXPECT_EQ(hidden, 0);
}

}  // namespace
