// Every button of the game clicks when pressed: the scene's one "UiClick" source plays,
// so the click goes through the listener's volume and pause like every sound.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "game/race/laps_manager.h"
#include "game/state/scene_names.h"
#include "game_fixture.h"

namespace {

class UiClickTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Store().SetString("r_Chatacter_Selected", content::CharacterNames().front());
  }
  engine::AudioSource* Click() {
    engine::SceneObject* o = Find("UiClick");
    return o ? o->GetComponent<engine::AudioSource>() : nullptr;
  }
};

TEST_F(UiClickTest, EachTapOnAMenuButtonPlaysTheClickOnce) {
  struct Case {
    bool title;
    const char* button;
    bool finger;
  };
  const Case cases[] = {
      {true, "Canvas/QuitButton", false},
      {false, "Canvas/MenuBar/LevelsButton", false},
      {false, "Canvas/MenuBar/SettingsButton", true},
      {false, "Canvas/CharacterStore/NextCharacter", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Load(c.title ? runtime->SceneNameAt(0) : std::string(game::scenes::kMenu));
    engine::AudioSource* click = Click();
    ASSERT_TRUE(click);
    EXPECT_EQ(click->PlayCount(), 0) << "nothing clicks before a tap";
    Tap(c.button, c.finger);
    ASSERT_EQ(Click(), click);
    EXPECT_EQ(click->PlayCount(), 1);
    EXPECT_EQ(click->LastPlayedClip()->name, "ui_click");
  }
}

// The level select's own code asks the shop for a click too: a tap still clicks once.
TEST_F(UiClickTest, LevelSelectTapsClickOnce) {
  Load(std::string(game::scenes::kMenu));
  engine::AudioSource* click = Click();
  engine::AudioSource* shop = Find("Canvas/ShopSounds")->GetComponent<engine::AudioSource>();
  ASSERT_TRUE(click && shop);
  int taps = 0;
  for (const char* button : {"Canvas/MenuBar/RaceButton", "Canvas/LevelSelect/Holder/Laps/LapsRight",
                             "Canvas/LevelSelect/Holder/Next", "Canvas/LevelSelect/Holder/CloseButton"}) {
    SCOPED_TRACE(button);
    Tap(button);
    ++taps;
    EXPECT_EQ(click->PlayCount() + shop->PlayCount(), taps);
  }
}

TEST_F(UiClickTest, FinishScreenButtonsClickBeforeTheyLeaveTheRace) {
  for (const char* button : {"Canvas/FinishMenu/RestartButton", "Canvas/FinishMenu/GarageButton"}) {
    SCOPED_TRACE(button);
    Load(FirstRaceScene());
    game::LapsManager* laps = game::LapsManager::instance.Get();
    ASSERT_TRUE(laps && laps->finishMenu);
    laps->finishMenu->SetActive(true);
    Frames(1);
    // The button's own work loads another scene, so the count is read as the press lands.
    engine::Handle<engine::AudioSource> click(Click());
    ASSERT_TRUE(click.Get());
    int heard = -1;
    Get(button).GetComponent<engine::Button>()->onClick.AddListener([click, &heard] {
      if (click) heard = click->PlayCount();
    });
    Tap(button);
    EXPECT_EQ(heard, 1);
  }
}

}  // namespace
