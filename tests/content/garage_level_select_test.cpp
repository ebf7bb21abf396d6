// The garage's level select screen and unlock grid, driven by taps as a player
// would: results read back from the labels, the pictures and the store.
#include <sstream>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/progression/level_manager.h"
#include "game/race/laps_manager.h"
#include "game_fixture.h"

namespace {

using engine::LogLevel;

// Scene path of the level select screen; the helpers below put a slash and a part's path after it.
const char* const kHolder = "Canvas/LevelSelect/Holder";

// Every check goes through scene paths, the store or the log, so a test sets its store values
// first, then opens the screen, taps, and reads the result back.
class GarageLevelSelectTest : public testing_support::GameTest {
 protected:
  // The index here is the level number the store keeps under LastLevel and currentLevel, and also
  // the order in which Next walks the levels.
  std::vector<std::shared_ptr<const game::LevelSO>> levels;

  // The base class goes first. The tests index up to levels[3], so a catalogue with fewer than
  // four entries fails here, and a fatal failure in SetUp keeps the test body from running.
  void SetUp() override {
    GameTest::SetUp();
    levels = game::LevelSO::LoadCatalogue();
    ASSERT_GE(levels.size(), 4u);
  }
  // Loads the menu scene anew on each call, so it also serves to come back from a race. Values the
  // garage should open with must be in the store before this.
  void OpenLevelSelect() {
    Load("_Menu");
    Tap("Canvas/MenuBar/RaceButton");
    ASSERT_TRUE(Get(kHolder).ActiveSelf());
  }
  std::string Shown(const std::string& part) { return TextOf(std::string(kHolder) + "/" + part); }
  // A part without a Button counts as not interactable.
  bool Interactable(const std::string& part) {
    auto* b = Get(std::string(kHolder) + "/" + part).GetComponent<engine::Button>();
    return b && b->interactable;
  }
  bool Visible(const std::string& part) { return Get(std::string(kHolder) + "/" + part).ActiveSelf(); }
  std::string Alert() { return TextOf("Canvas/ShopAlert/Banner/Message"); }
  bool AlertShown() { return Get("Canvas/ShopAlert/Banner").ActiveSelf(); }
  // An empty name stands for no audio source or no clip played yet.
  std::string LastSound() {
    auto* src = Get("Canvas/ShopSounds").GetComponent<engine::AudioSource>();
    return src && src->LastPlayedClip() ? src->LastPlayedClip()->name : "";
  }
  // One tap moves one level on: from level 0, Next(2) shows levels[2].
  void Next(int times = 1) {
    for (int i = 0; i < times; ++i) Tap(std::string(kHolder) + "/Next");
  }
};

TEST_F(GarageLevelSelectTest, AFreshStoreOpensLevelZeroReadyToPlay) {
  OpenLevelSelect();
  const game::LevelSO& first = *levels[0];
  EXPECT_EQ(Shown("LevelName"), first.uniqueLevelName);
  EXPECT_EQ(Shown("PathLength"), first.pathLength);
  EXPECT_EQ(Shown("BuyButton/Label"), "PLAY");
  EXPECT_EQ(Shown("BestScore"), "N/A");
  // The garage's costume menu has seeded a new player's balance.
  EXPECT_EQ(Shown("XP"), "100 XP");
  EXPECT_EQ(Store().GetInt("Cash"), 100);
  EXPECT_EQ(Shown("Laps/LapsNumber"), std::to_string(first.defLapsCount));
  EXPECT_FALSE(Interactable("Previous"));
  EXPECT_TRUE(Interactable("Next"));
  EXPECT_FALSE(Visible("Lock"));
  EXPECT_TRUE(Visible("Laps"));
  // The level's own pictures, drawn from its track.
  auto* large = Get(std::string(kHolder) + "/LargerImage").GetComponent<engine::Image>();
  // Without this check a missing picture on both sides would pass the comparison below as equal.
  ASSERT_TRUE(large->sprite && large->sprite->texture);
  EXPECT_EQ(large->sprite, first.largerImage);
  EXPECT_FALSE(Get("Canvas/PaintShop").ActiveInHierarchy()) << "the garage's panels give way to the screen";
  Tap(std::string(kHolder) + "/CloseButton");
  EXPECT_FALSE(Get(kHolder).ActiveSelf());
  EXPECT_TRUE(Get("Canvas/PaintShop").ActiveSelf());
}

TEST_F(GarageLevelSelectTest, ALockedLevelCannotBeUnlockedWithoutTheXP) {
  // One XP short of the price, the closest balance that must still be refused.
  Store().SetInt("Cash", levels[1]->cost - 1);
  OpenLevelSelect();
  Next();
  EXPECT_EQ(Shown("LevelName"), levels[1]->uniqueLevelName);
  EXPECT_EQ(Shown("BuyButton/Label"), "BUY");
  EXPECT_EQ(Shown("Lock/Cost"), std::to_string(levels[1]->cost) + " XP");
  EXPECT_TRUE(Visible("Lock"));
  EXPECT_FALSE(Visible("Laps"));
  EXPECT_TRUE(Interactable("Previous"));
  Tap(std::string(kHolder) + "/BuyButton");
  EXPECT_EQ(Alert(), "Cant unlock");
  EXPECT_TRUE(AlertShown());
  EXPECT_EQ(LastSound(), "shop_cant");
  EXPECT_EQ(Store().GetInt("Cash"), levels[1]->cost - 1);
  // Asks for the key itself, since a stored 0 would read like an absent one through GetInt.
  EXPECT_FALSE(Store().HasKey("Level" + levels[1]->uniqueLevelName));
  EXPECT_EQ(Scene(), "_Menu");
  RunFor(2.5f);
  EXPECT_FALSE(AlertShown()) << "the banner goes again";
}

TEST_F(GarageLevelSelectTest, ExactlyThePriceBuysTheLevelAndTheNextTapRacesIt) {
  const game::LevelSO& level = *levels[2];
  // The boundary from the other side: a balance equal to the price is enough and leaves exactly 0.
  Store().SetInt("Cash", level.cost);
  OpenLevelSelect();
  Next(2);
  EXPECT_FALSE(Get(std::string(kHolder) + "/Laps").ActiveInHierarchy()) << "no lap choice for a locked level";
  Tap(std::string(kHolder) + "/BuyButton");
  EXPECT_EQ(Alert(), "Level unlocked");
  EXPECT_EQ(LastSound(), "shop_buy");
  EXPECT_EQ(Store().GetInt("Cash"), 0);
  EXPECT_EQ(Store().GetInt("Level" + level.uniqueLevelName), 1);
  EXPECT_EQ(Shown("BuyButton/Label"), "PLAY");
  EXPECT_EQ(Shown("XP"), "0 XP");
  EXPECT_EQ(Shown("Laps/LapsNumber"), std::to_string(level.defLapsCount));
  EXPECT_EQ(Scene(), "_Menu") << "buying does not start the race";
  // The same button has changed its role: the first tap bought the level, and this one starts it.
  Tap(std::string(kHolder) + "/BuyButton");
  EXPECT_EQ(Scene(), level.sceneName);
  // The choice is left in the store in two forms: the level's name with its lap count, and its
  // catalogue index, here 2 because levels[2] was chosen.
  EXPECT_EQ(Store().GetString("s_mapName"), level.uniqueLevelName);
  EXPECT_EQ(Store().GetInt("s_lapsCount"), level.defLapsCount);
  EXPECT_EQ(Store().GetInt("currentLevel"), 2);
  EXPECT_EQ(Store().GetInt("LastLevel"), 2);
  ASSERT_TRUE(game::LevelManager::level);
  EXPECT_EQ(game::LevelManager::level->uniqueLevelName, level.uniqueLevelName);
}

// A second copy of the game spends the XP while this one shows the level: the buy
// is refused and the balance never goes below zero.
TEST_F(GarageLevelSelectTest, XPSpentByAnotherCopyOfTheGameCannotBeSpentTwice) {
  Store().SetInt("Cash", levels[1]->cost);
  OpenLevelSelect();
  Next();
  {
    // A second connection to the same database file takes the whole price after the screen has
    // opened. The block closes it again before the tap.
    engine::Store other(dir.File("progress.db"));
    ASSERT_TRUE(other.TakeInt("Cash", levels[1]->cost));
  }
  // The balance was enough when the screen opened, so the buy has to be decided by what the store
  // holds now. Subtracting without that check would leave Cash at minus the price.
  Tap(std::string(kHolder) + "/BuyButton");
  EXPECT_EQ(Alert(), "Cant unlock");
  EXPECT_EQ(Store().GetInt("Cash"), 0);
  EXPECT_FALSE(Store().HasKey("Level" + levels[1]->uniqueLevelName));
  EXPECT_EQ(Shown("BuyButton/Label"), "BUY");
}

TEST_F(GarageLevelSelectTest, TheLapCountStaysInOneToSixAndEachLevelStartsAtItsOwn) {
  // Marks levels 1 to 3 as bought so that their lap choice is available; level 0 is playable
  // without a key.
  for (size_t i = 1; i < 4; ++i) Store().SetInt("Level" + levels[i]->uniqueLevelName, 1);
  OpenLevelSelect();
  const std::string plus = std::string(kHolder) + "/Laps/LapsRight", minus = std::string(kHolder) + "/Laps/LapsLeft";
  // Seven taps overshoot from any start in the range: even from 1, five reach 6 and the other two
  // must change nothing.
  for (int i = 0; i < 7; ++i) Tap(plus);
  EXPECT_EQ(Shown("Laps/LapsNumber"), "6");
  EXPECT_FALSE(Interactable("Laps/LapsRight"));
  for (int i = 0; i < 7; ++i) Tap(minus);
  EXPECT_EQ(Shown("Laps/LapsNumber"), "1");
  EXPECT_FALSE(Interactable("Laps/LapsLeft"));
  EXPECT_TRUE(Interactable("Laps/LapsRight"));
  // Level 0 was left at 1 lap, so a count carried over between levels would show up here unless
  // level 3's default is also 1.
  Next(3);
  EXPECT_EQ(Shown("Laps/LapsNumber"), std::to_string(levels[3]->defLapsCount));
  // With exactly four levels, index 3 is the last one and Next must be off.
  EXPECT_EQ(Interactable("Next"), levels.size() > 4);
  // Start level 3 with one lap less than its default; the garage reopens on level 3.
  Tap(minus);
  // The expected count needs a default of at least 2: with 3 laps the minus tap gives 2, while a
  // default of 1 would have stayed at 1.
  Tap(std::string(kHolder) + "/BuyButton");
  EXPECT_EQ(Scene(), levels[3]->sceneName);
  EXPECT_EQ(Store().GetInt("s_lapsCount"), levels[3]->defLapsCount - 1);
  EXPECT_EQ(game::LapsManager::lapsCount, levels[3]->defLapsCount - 1);
  OpenLevelSelect();
  EXPECT_EQ(Shown("LevelName"), levels[3]->uniqueLevelName);
  EXPECT_TRUE(Interactable("Previous"));
}

TEST_F(GarageLevelSelectTest, FingersWorkLikeTheMouse) {
  Store().SetInt("Level" + levels[1]->uniqueLevelName, 1);
  Load("_Menu");
  Tap("Canvas/MenuBar/RaceButton", /*finger=*/true);
  ASSERT_TRUE(Get(kHolder).ActiveSelf());
  Tap(std::string(kHolder) + "/Next", true);
  Tap(std::string(kHolder) + "/Laps/LapsRight", true);
  // Holds only while the level's default is below 6, where the count stops.
  EXPECT_EQ(Shown("Laps/LapsNumber"), std::to_string(levels[1]->defLapsCount + 1));
  Tap(std::string(kHolder) + "/BuyButton", true);
  EXPECT_EQ(Scene(), levels[1]->sceneName);
  EXPECT_EQ(Store().GetInt("s_lapsCount"), levels[1]->defLapsCount + 1);
}

TEST_F(GarageLevelSelectTest, ABestScoreShowsInPoints) {
  // A stored score of 0 is still a score and must not read "N/A", which a store without the key
  // shows.
  Store().SetInt("BestScore" + levels[0]->uniqueLevelName, 0);
  OpenLevelSelect();
  EXPECT_EQ(Shown("BestScore"), "0 PTS");
}

TEST_F(GarageLevelSelectTest, AStoredLevelOutsideTheCatalogueOpensLevelZero) {
  for (int stored : {-1, 99}) {
    SCOPED_TRACE(stored);
    Store().SetInt("LastLevel", stored);
    OpenLevelSelect();
    EXPECT_EQ(Shown("LevelName"), levels[0]->uniqueLevelName);
    // The message carries the stored number, so the second round does not count the line logged by
    // the first.
    EXPECT_EQ(LogLines("LastLevel " + std::to_string(stored), LogLevel::Error), 1);
  }
}

TEST_F(GarageLevelSelectTest, TheUnlockGridOpensTheStoredNumberOfLevels) {
  struct Case {
    int stored;  // 0 = absent
    int open;
  };
  // Values from 1 to 80 open that many buttons. An absent key, -1 and 81 all fall back to one open
  // button; 81 is not cut down to 80.
  for (const Case c : {Case{0, 1}, Case{-1, 1}, Case{1, 1}, Case{53, 53}, Case{80, 80}, Case{81, 1}}) {
    SCOPED_TRACE(c.stored);
    // The rounds share one store, so the previous value must go before the absent case can be
    // absent.
    Store().DeleteKey("LevelPassed");
    if (c.stored != 0) Store().SetInt("LevelPassed", c.stored);
    Load("_Menu");
    Tap("Canvas/MenuBar/LevelsButton");
    int open = 0, last = 0;
    for (int i = 1; i <= 80; ++i)
      if (Get("Canvas/LevelGrid/Buttons/L" + std::to_string(i)).GetComponent<engine::Button>()->interactable) {
        ++open;
        last = i;
      }
    // The two checks together rule out gaps: with 53 buttons open and L53 the last of them, they
    // can only be L1 to L53.
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(last, c.open) << "the open buttons are the first ones";
  }
  // L1 opens the level select on level 0.
  Tap("Canvas/LevelGrid/Buttons/L1");
  EXPECT_FALSE(Get("Canvas/LevelGrid").ActiveSelf());
  EXPECT_TRUE(Get(kHolder).ActiveSelf());
  EXPECT_EQ(Shown("LevelName"), levels[0]->uniqueLevelName);
}

// XP won in a real race buys a level, which then races.
TEST_F(GarageLevelSelectTest, XPWonInARaceBuysALevelThatThenRaces) {
  const game::LevelSO& level = *levels[1];
  content::RaceOptions race;
  // The races write to the same file the garage reads, which is how the winnings reach the shop.
  race.storePath = dir.File("progress.db");
  race.laps = 1;
  race.progressEvery = 0.0f;
  race.lap.level = 0;
  runtime.reset();  // one game at a time on the store
  std::ostringstream progress;
  std::string error;
  int cash = 0;
  // Each round races with another seed, 3 up to 14 at most, and stops once the balance covers the
  // price. The cap keeps a race that pays nothing from looping forever.
  for (int i = 0; i < 12 && cash < level.cost; ++i) {
    race.seed = 3 + i;
    auto result = content::RunRace(race, progress, error);
    ASSERT_TRUE(result) << error;
    ASSERT_TRUE(result->finished);
    cash = result->lap.cash;
  }
  ASSERT_GE(cash, level.cost) << "the races paid for the level";
  // The runtime was dropped before the races, so the game has to be opened again before any scene
  // can load.
  Open();
  OpenLevelSelect();
  EXPECT_EQ(Shown("XP"), std::to_string(cash) + " XP");
  Next();
  Tap(std::string(kHolder) + "/BuyButton");
  EXPECT_EQ(Store().GetInt("Cash"), cash - level.cost);
  Tap(std::string(kHolder) + "/BuyButton");
  EXPECT_EQ(Scene(), level.sceneName);
  // The garage's game is closed again before the runner opens the same store.
  runtime.reset();
  race.lap.level = 1;
  auto result = content::RunRace(race, progress, error);
  ASSERT_TRUE(result) << error;
  EXPECT_TRUE(result->finished);
  // Finishing alone would not tell which track was driven; the name shows it was the bought level.
  EXPECT_EQ(result->lap.levelName, level.uniqueLevelName);
}

}  // namespace
