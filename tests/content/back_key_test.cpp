// Escape, or a gamepad's B or Start, goes back on every screen as the screen's own
// back control would: a race pauses and resumes, a panel closes, the costume screen
// returns to the garage, the title quits.
#include "content/scenes/garage_scene.h"
#include "content/scenes/title_scene.h"
#include "engine/app/application.h"
#include "game/menus/back_key.h"
#include "game/menus/menu_pause.h"
#include "game/state/scene_names.h"
#include "game_fixture.h"

namespace {

class BackKeyTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Store().SetString("r_Chatacter_Selected", content::CharacterNames().front());
    runtime->PersistentScene().CreateObject("BackKey").AddComponent<game::BackKey>();
  }
  // Escape as the window delivers it: Input's "Cancel" for one frame.
  void Back() {
    auto& input = runtime->Service<engine::Input>();
    input.PressButton("Cancel");
    Frames(1);
    input.ReleaseButton("Cancel");
    Frames(2);
  }
  bool Shown(const std::string& path) {
    engine::SceneObject* o = Find(path);
    return o && o->ActiveInHierarchy();
  }
};

TEST_F(BackKeyTest, InALapRaceItPausesResumesAndLeavesTheSettingsForThePauseMenu) {
  Load(FirstRaceScene());
  Back();
  EXPECT_EQ(runtime->GetTime().timeScale, 0.0f) << "paused";
  EXPECT_TRUE(Shown("MenuPanel/PausePanel"));
  Tap("MenuPanel/PausePanel/SettingsButton");
  ASSERT_TRUE(Shown("MenuPanel/Settings"));
  Back();
  EXPECT_FALSE(Shown("MenuPanel/Settings")) << "the settings go back to the pause menu";
  EXPECT_TRUE(Shown("MenuPanel/PausePanel"));
  Back();
  EXPECT_FALSE(Shown("MenuPanel/PausePanel"));
  EXPECT_EQ(runtime->GetTime().timeScale, 1.0f) << "resumed";
  Back();
  EXPECT_EQ(runtime->GetTime().timeScale, 0.0f) << "and pauses again";
}

TEST_F(BackKeyTest, InTheMenusItClosesThePanelThenLeavesTheScreen) {
  Load(content::kGarageScene);
  Tap("Canvas/MenuBar/RaceButton");
  ASSERT_TRUE(Shown("Canvas/LevelSelect/Holder"));
  Back();
  EXPECT_FALSE(Shown("Canvas/LevelSelect/Holder")) << "the level select closes";
  EXPECT_EQ(Scene(), content::kGarageScene);

  Load(game::scenes::kCharacterSelection);
  Back();
  Frames(2);
  EXPECT_EQ(Scene(), game::scenes::kMenu) << "the costume screen goes back to the garage";
}

TEST_F(BackKeyTest, OnTheTitleItQuits) {
  ASSERT_TRUE(runtime->LoadScene(0));
  Frames(2);
  ASSERT_EQ(Scene(), content::kTitleScene);
  Back();
  EXPECT_TRUE(runtime->Service<engine::Application>().QuitRequested());
}

}  // namespace
