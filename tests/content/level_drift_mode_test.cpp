// A level file chooses how its race's drift scorer scores and pays: the mode's gauges
// show on the HUD and move as the player drifts, and a bad field is logged and ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "content/play/race_runner.h"
#include "content/resource_root.h"
#include "content/scenes/race_scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/drift/drift_manager.h"
#include "game/progression/level_so.h"
#include "game/state/progress_keys.h"
#include "game_fixture.h"
#include "runtime_fixture.h"

namespace {

// Tests a level file's drift settings at two depths. The fixture test rewrites one small level
// file in a temporary resource root, reads it back through content::LevelDrift, and compares both
// the returned setup and the log. The other test goes through whole bot races: Race samples the
// scorer and its HUD gauges into a Gauges record, and the test compares a level that uses both
// gauges with one that uses neither.
class LevelDriftFile : public testing_support::RuntimeTest {};

TEST_F(LevelDriftFile, TheModeAndXpRatioComeFromTheFileAndBadFieldsKeepTheDefaults) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "levels");
  runtime.GetResources().SetRoot(dir.Path());
  struct Case {
    // Raw JSON text pasted into the file, so a case can give a field the wrong type, such as a
    // number for driftMode.
    const char* fields;  // besides the scene name
    game::DriftMode mode;
    // 0.1 is the default, expected when the field is absent or refused; 0 is itself a valid ratio,
    // so it must come back as 0 and not as 0.1.
    float xpRatio;
    const char* logged;  // "" = nothing
  } cases[] = {
      {"", game::DriftMode::Normal, 0.1f, ""},
      {R"("driftMode": "Power", "xpRatio": 0.5)", game::DriftMode::Power, 0.5f, ""},
      {R"("driftMode": "Delay")", game::DriftMode::Delay, 0.1f, ""},
      {R"("driftMode": "DelayPower", "xpRatio": 0)", game::DriftMode::DelayPower, 0.0f, ""},
      {R"("driftMode": "delay")", game::DriftMode::Normal, 0.1f, "field driftMode is not Normal"},
      {R"("driftMode": 2)", game::DriftMode::Normal, 0.1f, "field driftMode is not Normal"},
      {R"("xpRatio": -1)", game::DriftMode::Normal, 0.1f, "field xpRatio is out of range (wanted 0 to 10)"},
      {R"("xpRatio": "lots")", game::DriftMode::Normal, 0.1f, "field xpRatio is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    log.Clear();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before LevelDrift reads it. The comma is written only when there are fields, which keeps the
    // first case valid JSON.
    std::ofstream(dir.File("levels/00_test.json"))
        << "{\"sceneName\": \"Drift_Test\"" << (*c.fields ? ", " : "") << c.fields << "}";
    const content::LevelDriftSetup setup = content::LevelDrift("Drift_Test");
    EXPECT_EQ(setup.mode, c.mode);
    EXPECT_FLOAT_EQ(setup.xpRatio, c.xpRatio);
    if (*c.logged) {
      // Fatal on purpose: the lines below index the first log entry, which does not exist if
      // nothing was logged.
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_NE(log.Lines()[0].text.find("Level file levels/00_test:"), std::string::npos) << log.Lines()[0].text;
      EXPECT_NE(log.Lines()[0].text.find(c.logged), std::string::npos) << log.Lines()[0].text;
    } else {
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

// What the HUD showed of the scorer's gauges over a race.
struct Gauges {
  game::DriftMode mode = game::DriftMode::Normal;
  bool damageShown = false, delayShown = false;
  float damageBar = 0.0f;  // the longest the damage bar got, 0..1
  float delayLeft = 1.0f;  // the emptiest the delay gauge got while shown
  int driftPoints = 0;
};

// The callback folds each sample into g: the shown flags latch once set, and the bars keep their
// extremes. A gauge that never shows leaves its bar at the starting value, 0 for damage and 1 for
// delay. An unfinished race is reported as a failure, but the gauges are still returned.
Gauges Race(int level) {
  Gauges g;
  const content::RaceResult result = testing_support::DriftBotRace(level, 3, [&g](engine::Runtime& runtime) {
    auto* drift = runtime.FindObjectOfType<game::DriftManager>();
    if (!drift) return;
    g.mode = drift->driftMode;
    // ActiveInHierarchy also counts a gauge as hidden when a parent object is switched off.
    if (drift->healthSlider && drift->healthSlider->GetSceneObject().ActiveInHierarchy()) {
      g.damageShown = true;
      g.damageBar = std::max(g.damageBar, drift->healthSliderImage->ShownFillAmount());
    }
    if (drift->delaySliderImage && drift->delaySliderImage->GetSceneObject().ActiveInHierarchy()) {
      g.delayShown = true;
      g.delayLeft = std::min(g.delayLeft, drift->delaySliderImage->ShownFillAmount());
    }
  });
  EXPECT_TRUE(result.finished);
  g.driftPoints = result.lap.driftPoints;
  return g;
}

TEST(LevelDriftMode, TheHarbourScoresWithBothGaugesOnTheHudAndTheCityWithNone) {
  const Gauges harbour = Race(1);
  EXPECT_EQ(harbour.mode, game::DriftMode::DelayPower);
  EXPECT_TRUE(harbour.damageShown && harbour.delayShown);
  EXPECT_GT(harbour.damageBar, 0.1f) << "the damage bar grows while the car slides";
  EXPECT_LT(harbour.delayLeft, 0.1f) << "the delay gauge drains before a drift scores";
  EXPECT_GT(harbour.driftPoints, 0) << "drifts still score once the delay has run out";

  const Gauges city = Race(0);
  EXPECT_EQ(city.mode, game::DriftMode::Normal);
  EXPECT_FALSE(city.damageShown || city.delayShown);
  EXPECT_GT(city.driftPoints, 0);
}

}  // namespace
