// The game's screens joined into one game: the scene list, every load with its
// hand-over keys, the pause menu and settings in both kinds of race, and the engine
// state that survives loads.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "content/play/game_tour.h"
#include "content/scenes/garage_scene.h"
#include "content/scenes/title_scene.h"
#include "engine/audio/audio_listener.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "game/menus/menu_pause.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "game/state/scene_names.h"
#include "game_fixture.h"

namespace {

namespace keys = game::keys;

// Paths run from the top of the hierarchy, and the tests append "/ResumeButton" and the like to
// the panel paths, so none of them may end in a slash.
constexpr const char* kPause = "MenuPanel/PauseButton";
constexpr const char* kPausePanel = "MenuPanel/PausePanel";
constexpr const char* kSettings = "MenuPanel/Settings/PauseScreen";

class SceneFlowTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // A store key matches by its exact spelling, so a corrected spelling here would write a
    // different key from the one used elsewhere.
    Store().SetString("r_Chatacter_Selected", content::CharacterNames().front());
  }
  float TimeScale() { return runtime->GetTime().timeScale; }
  float Volume() { return runtime->Service<engine::AudioListener>().Volume(); }
  // The race scenes carry their menu frame at the top of the hierarchy.
  void Pause() { Tap(kPause); }
};

TEST_F(SceneFlowTest, TheListStartsAtTheTitleWithTheGarageSecondAndHoldsEverySceneTheCodeNames) {
  // Stops the test before entries 0 and 1 are read from a list too short to hold them.
  ASSERT_GE(runtime->SceneCount(), 2);
  EXPECT_EQ(runtime->SceneNameAt(0), content::kTitleScene);
  EXPECT_EQ(runtime->SceneNameAt(1), content::kGarageScene) << "the settings exit must land in the garage";
  std::vector<std::string> named = {game::scenes::kMenu, game::scenes::kRaceTrack, game::scenes::kCharacterSelection};
  for (const auto& level : game::LevelSO::LoadCatalogue()) named.push_back(level->sceneName);
  for (const std::string& name : named) {
    SCOPED_TRACE(name);
    // No frame runs between these loads: the check is that the list accepts each name, not that
    // the scene behaves once it is up.
    EXPECT_TRUE(runtime->LoadScene(name));
  }
}

TEST_F(SceneFlowTest, TitlePlayOpensTheGarage) {
  // Loads by list index rather than by name, which ties this test to the title being entry 0.
  ASSERT_TRUE(runtime->LoadScene(0));
  Frames(2);
  Tap("Canvas/PlayButton");
  Frames(1);
  EXPECT_EQ(Scene(), content::kGarageScene);
}

TEST_F(SceneFlowTest, LevelSelectHandsTheRaceOverAndTheGarageShowsThatLevelFirstAgain) {
  const auto catalogue = game::LevelSO::LoadCatalogue();
  // Index 3 is read next, so the catalogue needs at least four levels.
  ASSERT_GE(catalogue.size(), 4u);
  const game::LevelSO& level = *catalogue[3];
  // Marked as bought before the garage loads, so that BuyButton further down starts the race.
  Store().SetInt(keys::LevelBought(level.uniqueLevelName), 1);
  Load(content::kGarageScene);
  Tap("Canvas/MenuBar/RaceButton");
  // Three steps reach index 3 because a store with no earlier race opens the screen on index 0;
  // the name check below confirms it.
  for (int i = 0; i < 3; ++i) Tap("Canvas/LevelSelect/Holder/Next");
  ASSERT_EQ(TextOf("Canvas/LevelSelect/Holder/LevelName"), level.uniqueLevelName);
  // Steps from whatever lap count the screen offers: from 3 it taps LapsRight twice, from 7
  // LapsLeft twice. The loop ends only when the label reads exactly "5", so the steps must not
  // jump over it.
  while (TextOf("Canvas/LevelSelect/Holder/Laps/LapsNumber") != "5") {
    const bool up = std::stoi(TextOf("Canvas/LevelSelect/Holder/Laps/LapsNumber")) < 5;
    Tap(up ? "Canvas/LevelSelect/Holder/Laps/LapsRight" : "Canvas/LevelSelect/Holder/Laps/LapsLeft");
  }
  Tap("Canvas/LevelSelect/Holder/BuyButton");
  // Read before any frame runs: the tap itself must write the hand-over keys, since the race scene
  // reads them as it loads.
  EXPECT_EQ(Store().GetString("s_mapName"), level.uniqueLevelName);
  EXPECT_EQ(Store().GetInt("s_lapsCount"), 5);
  EXPECT_EQ(Store().GetInt("currentLevel"), 3);
  EXPECT_EQ(Store().GetInt("LastLevel"), 3);
  Frames(2);
  EXPECT_EQ(Scene(), level.sceneName);
  EXPECT_EQ(game::LapsManager::lapsCount, 5) << "the race reads the chosen laps";

  // No Next tap this time: the level must come up by itself from what the race start stored.
  Load(content::kGarageScene);
  Tap("Canvas/MenuBar/RaceButton");
  EXPECT_EQ(TextOf("Canvas/LevelSelect/Holder/LevelName"), level.uniqueLevelName);
}

TEST_F(SceneFlowTest, RestartFromThePauseMenuRunsTheSameRaceAgainUnfrozen) {
  // The hand-over keys are seeded by hand because this test skips the level select. Restart must
  // leave all three as they are, as the checks at the end confirm.
  Store().SetString("s_mapName", "City Circuit");
  Store().SetInt("s_lapsCount", 2);
  Store().SetInt("currentLevel", 0);
  Load(FirstRaceScene());
  Pause();
  // Proves the freeze first; otherwise a time scale of 1 after the restart would show nothing.
  ASSERT_EQ(TimeScale(), 0.0f);
  Tap(std::string(kPausePanel) + "/RestartButton");
  Frames(1);
  EXPECT_EQ(Scene(), FirstRaceScene());
  EXPECT_EQ(TimeScale(), 1.0f);
  EXPECT_EQ(Store().GetString("s_mapName"), "City Circuit");
  EXPECT_EQ(Store().GetInt("s_lapsCount"), 2);
  EXPECT_EQ(Store().GetInt("currentLevel"), 0);
  EXPECT_EQ(game::LapsManager::lapsCount, 2);
}

TEST_F(SceneFlowTest, ResumeUnpausesAndTheNextTapPausesAgain) {
  Load(FirstRaceScene());
  Pause();
  EXPECT_TRUE(Get(kPausePanel).ActiveSelf());
  Tap(std::string(kPausePanel) + "/ResumeButton");
  EXPECT_EQ(TimeScale(), 1.0f);
  EXPECT_FALSE(Get(kPausePanel).ActiveSelf());
  // Guards against a pause flag left set by Resume, which would make this tap unpause instead.
  Pause();
  EXPECT_EQ(TimeScale(), 0.0f) << "one tap pauses again after Resume";
}

TEST_F(SceneFlowTest, ALoadWhilePausedStartsTheNextSceneFrozenAndSilent) {
  Load(FirstRaceScene());
  Pause();
  // Any scene button other than the menu's own restart leaves the pause in force.
  ASSERT_TRUE(runtime->LoadScene(content::kGarageScene));
  // Frames still run at time scale 0, so the scene change goes through although game time stands
  // still.
  Frames(3);
  EXPECT_EQ(Scene(), content::kGarageScene);
  EXPECT_EQ(TimeScale(), 0.0f);
  const double before = runtime->GetTime().time;
  Frames(30);
  // Exact comparison of doubles is fine here: thirty frames at scale 0 each add exactly nothing.
  EXPECT_EQ(runtime->GetTime().time, before) << "no game time passes until something sets the time scale";
}

// Both kinds of race carry the pause button and settings: the exit lands on entry 1
// seven seconds later with the time scale at 1, even when paused.
TEST_F(SceneFlowTest, SettingsExitFromEitherRaceLandsInTheGarageSevenSecondsLater) {
  for (const std::string& race : {FirstRaceScene(), std::string(game::scenes::kRaceTrack)}) {
    SCOPED_TRACE(race);
    Load(race);
    Pause();
    Tap(std::string(kPausePanel) + "/SettingsButton");
    Tap(std::string(kSettings) + "/ExitButton");
    EXPECT_EQ(TimeScale(), 1.0f);
    // Brackets the seven seconds: at 6.8 s the race must still be up, and at 6.8 + 0.4 = 7.2 s the
    // garage must have replaced it.
    RunFor(6.8f);
    EXPECT_EQ(Scene(), race);
    RunFor(0.4f);
    EXPECT_EQ(Scene(), runtime->SceneNameAt(1));
    EXPECT_EQ(TimeScale(), 1.0f);
  }
  // The store is kept across both passes of the loop, so one exit from each race makes 2.
  EXPECT_EQ(Store().GetInt("ScaredExit"), 2);
}

TEST_F(SceneFlowTest, StoredSettingsAreInForceInEitherRace) {
  for (const std::string& race : {FirstRaceScene(), std::string(game::scenes::kRaceTrack)}) {
    SCOPED_TRACE(race);
    // Written on each pass and before Open(), so either race has to pick the values up from the
    // store. The strings count as spelled: "Trye" is the value expected to leave shadows on.
    Store().SetFloat("VolumenMaster", 0.4f);
    Store().SetInt("QualitySettingsS", 1);
    Store().SetString("ShadowsS", "Trye");
    Store().SetString("fogs", "FogTrue");
    Open();  // a fresh process: nothing of the engine's state is left over
    Load(race);
    // Fetched after Open() and Load(), so the reference belongs to the engine state being tested.
    auto& quality = runtime->Service<engine::QualitySettings>();
    EXPECT_FLOAT_EQ(Volume(), 0.4f);
    EXPECT_EQ(quality.QualityLevel(), 1);
    EXPECT_NE(quality.shadows, engine::ShadowQuality::Disable);
    EXPECT_TRUE(runtime->Service<engine::RenderSettings>().fog);
    // The settings above must therefore take effect while their own screen is inactive.
    EXPECT_FALSE(Get("MenuPanel/Settings").ActiveSelf()) << "the settings screen waits for the pause menu";
  }
}

TEST_F(SceneFlowTest, SettingsChosenInTheGarageStayInForceInTheRace) {
  Load(content::kGarageScene);
  Tap("Canvas/MenuBar/SettingsButton");
  Tap("Canvas/Settings/PauseScreen/PanelOptions/Fog");
  // If the tap had not switched fog on, the check after the load would say nothing about surviving
  // it.
  ASSERT_TRUE(runtime->Service<engine::RenderSettings>().fog);
  Load(FirstRaceScene());
  EXPECT_TRUE(runtime->Service<engine::RenderSettings>().fog);
  EXPECT_EQ(Store().GetString("fogs"), "FogTrue");
}

// The whole game headless, twice on one store: the second run starts where the first ended.
TEST_F(SceneFlowTest, TheTourPlaysTheWholeGameAndTwoRunsAddUp) {
  // The fixture's runtime is gone from here on, so results are read from the tour's log and from
  // its store file.
  runtime.reset();
  content::TourOptions options;
  options.storePath = dir.File("tour.db");
  std::ostringstream first, second;
  std::string error;
  ASSERT_EQ(content::RunGameTour(options, first, error), 0) << first.str();
  // Each text must appear somewhere in the log; their order is not checked.
  for (const char* screen : {"scene loaded: 00_Title", "scene loaded: _Menu", "scene loaded: Drift_City",
                             "Finish screen", "bought a colour", "bought Harbour Run", "scene loaded: Drift_Harbour",
                             "scene loaded: Drift_RaceTrack", "You finished"})
    EXPECT_NE(first.str().find(screen), std::string::npos) << screen << "\n" << first.str();
  int afterFirst = 0;
  {
    // The inner scope closes this store before the second tour opens the same file.
    engine::Store store(options.storePath);
    afterFirst = store.GetInt("Cash");
    EXPECT_EQ(store.GetInt(game::keys::LevelBought("Harbour Run")), 1);
  }
  // A different seed on the same store path: the run may differ, but the progress must carry over.
  options.seed = 2;
  ASSERT_EQ(content::RunGameTour(options, second, error), 0) << second.str();
  // If the first run ended on 450, the second log must contain "XP: 450 at the start".
  EXPECT_NE(second.str().find("XP: " + std::to_string(afterFirst) + " at the start"), std::string::npos)
      << second.str();
  EXPECT_EQ(second.str().find("bought Harbour Run"), std::string::npos) << "the track stays bought";
}

// A shop of more colours than a page shows, the cheapest on the second page: the tour
// turns the page and buys it, as a player would.
TEST_F(SceneFlowTest, TheTourBuysAColourFromALaterPageOfTheShop) {
  // Needs the live runtime for its resource root, so it has to come before the reset below.
  const std::filesystem::path root =
      testing_support::ResourcesWithPaint(runtime->GetResources().Root(), dir.Path(), 20, [](int i) {
        // Colour 0 is free, 15 costs 300 and the rest 5000. For i = 15 this gives {"name": "C15",
        // "color": [0.5, 0.5, 0.5], "cost": 300}.
        return R"({"name": "C)" + std::to_string(i) + R"(", "color": [0.5, 0.5, 0.5], "cost": )" +
               std::to_string(i == 0 ? 0 : i == 15 ? 300 : 5000) + "}";
      });
  runtime.reset();
  content::TourOptions options;
  options.storePath = dir.File("tour.db");
  std::ostringstream out;
  std::string error;
  ::setenv("DRIFT_RESOURCES", root.c_str(), 1);
  // The status is kept and checked after the variable is unset: a failing ASSERT returns at once
  // and would leave DRIFT_RESOURCES set for later tests in this process.
  const int status = content::RunGameTour(options, out, error);
  ::unsetenv("DRIFT_RESOURCES");
  ASSERT_EQ(status, 0) << out.str();
  EXPECT_NE(out.str().find("bought a colour for 300 XP"), std::string::npos) << out.str();
  // The key ends in 15, the index of the 300 XP colour, so the purchase is confirmed in the store
  // as well as in the log.
  EXPECT_EQ(engine::Store(options.storePath).GetInt("ColorNova15"), 1);
}

}  // namespace
