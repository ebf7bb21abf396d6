// Every scene of the game whose screens have buttons takes clicks through its own
// event system; the finish screen's buttons work with the mouse.
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/race/laps_manager.h"
#include "game_fixture.h"

namespace {

class SceneEventSystemTest : public testing_support::GameTest {};

TEST_F(SceneEventSystemTest, EverySceneWithButtonsHasAnEventSystem) {
  Store().SetString("r_Chatacter_Selected", content::CharacterNames().front());
  for (int i = 0; i < runtime->SceneCount(); ++i) {
    const std::string name = runtime->SceneNameAt(i);
    SCOPED_TRACE(name);
    Load(name);
    std::vector<engine::Button*> buttons;
    runtime->ActiveScene().FindObjectsOfType(buttons, /*includeInactive=*/true);
    if (buttons.empty()) continue;
    EXPECT_NE(engine::EventSystem::Current(), nullptr);
  }
}

TEST_F(SceneEventSystemTest, FinishScreenGarageButtonTakesAMouseClick) {
  Store().SetString("r_Chatacter_Selected", content::CharacterNames().front());
  Load(FirstRaceScene());
  game::LapsManager* laps = game::LapsManager::instance.Get();
  ASSERT_TRUE(laps && laps->finishMenu);
  laps->finishMenu->SetActive(true);  // as the player's last lap shows it
  Frames(1);
  Tap("Canvas/FinishMenu/RestartButton");
  Frames(1);
  EXPECT_EQ(Scene(), FirstRaceScene());
  laps = game::LapsManager::instance.Get();
  ASSERT_TRUE(laps && laps->finishMenu);
  EXPECT_FALSE(laps->finishMenu->ActiveSelf()) << "the restarted race starts without its finish screen";
  laps->finishMenu->SetActive(true);
  Frames(1);
  Tap("Canvas/FinishMenu/GarageButton");
  Frames(1);
  EXPECT_EQ(Scene(), "_Menu");
}

}  // namespace
