// The costume menu and store item on a small hand-built character.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/progression/r_menu_costume.h"
#include "game/progression/r_store_item.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"

namespace {

namespace keys = game::keys;
namespace progress = game::progress;

// MakeCharacter fills these pointers and they are null before it runs. The runtime owns the
// objects behind them.
class CostumeMenuTest : public testing_support::RuntimeTest {
 protected:
  engine::SceneObject* character = nullptr;
  engine::SceneObject* canvas = nullptr;
  engine::Text* price = nullptr;

  // A character "Mia" whose head parent holds "Cap", a "Label" without renderer, then "Hat".
  game::r_MenuCostume& MakeCharacter(bool withButtons) {
    // The scope holds back the menu's own set-up until it closes on return. The menu is added
    // before its parents, canvas and prices exist, so without the scope it would find no parts.
    engine::Runtime::BuildScope scope(runtime);
    character = &Create("Mia");
    auto& menu = character->AddComponent<game::r_MenuCostume>();
    menu.PlayerName = "Mia";
    menu.HeadPrices = 40;
    for (const char* slot : {"Head", "Body", "Legs"}) {
      engine::SceneObject& parent = Create(slot, &character->GetTransform());
      for (const char* part : {"Cap", "Label", "Hat"}) {
        engine::SceneObject& p = Create(part, &parent.GetTransform());
        // Without a renderer "Label" is no part, so in each slot "Cap" gets index 0 and "Hat"
        // index 1, not 2.
        if (std::string(part) != "Label") p.AddComponent<engine::MeshRenderer>();
        // Parts start hidden, so a part found active later was switched on by the menu.
        p.SetActive(false);
      }
      auto& t = parent.GetTransform();
      (std::string(slot) == "Head" ? menu.HeadParent : std::string(slot) == "Body" ? menu.BodyParent : menu.LegsParent) = &t;
    }
    canvas = &Create("Canvas", &character->GetTransform());
    menu.Canvas = canvas;
    price = &Create("HeadPrice", &canvas->GetTransform()).AddComponent<engine::Text>();
    menu.txtHead = price;
    // This one browse button is all that separates the two kinds of menu in these tests; without
    // it ChangeHeadRight stays unset.
    if (withButtons) menu.ChangeHeadRight = &Create("HeadRight", &canvas->GetTransform()).AddComponent<engine::Button>();
    return menu;
  }
};

// The parts are ready as soon as MakeCharacter returns, with no frame run. The first part is free
// and the second costs the 40 set in HeadPrices.
TEST_F(CostumeMenuTest, OnlyDrawnChildrenArePartsAndEachGetsAStoreItem) {
  auto& menu = MakeCharacter(true);
  ASSERT_EQ(menu.HeadParts.size(), 2u);
  EXPECT_EQ(menu.HeadParts[1]->GetSceneObject().Name(), "Hat");
  auto* hat = menu.HeadParts[1]->GetSceneObject().GetComponent<game::r_StoreItem>();
  ASSERT_NE(hat, nullptr);
  EXPECT_EQ(hat->ItemName, "Hat");
  EXPECT_EQ(hat->ItemPrice, 40);
  EXPECT_EQ(hat->GetKey("Mia"), "Mia_Item_Hat_Purchased");
  EXPECT_EQ(menu.HeadParts[0]->GetSceneObject().GetComponent<game::r_StoreItem>()->ItemPrice, 0);
}

// The hat costs 40, so only its key can make it owned, and only the value 1 counts: a stored 2 is
// as good as nothing.
TEST_F(CostumeMenuTest, StoreItemIsOwnedWhenFreeOrItsKeyReadsOne) {
  auto& menu = MakeCharacter(false);
  auto* hat = menu.HeadParts[1]->GetSceneObject().GetComponent<game::r_StoreItem>();
  struct Case {
    const char* stored;  // nullptr: key absent
    int value;
    bool owned;
  };
  for (const Case& c : {Case{nullptr, 0, false}, Case{"1", 1, true}, Case{"2", 2, false}, Case{"0", 0, false}}) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    // Each case starts without the key, so the value of the case before cannot leak into it.
    runtime.GetStore().DeleteKey(hat->GetKey("Mia"));
    if (c.stored) runtime.GetStore().SetInt(hat->GetKey("Mia"), c.value);
    EXPECT_EQ(hat->IsUnlocked("Mia"), c.owned);
    EXPECT_FALSE(hat->IsUnlocked("Other")) << "ownership is per owner name";
  }
  // At price 0 no key is needed, so even "Other", who has bought nothing, owns the hat.
  hat->ItemPrice = 0;
  EXPECT_TRUE(hat->IsUnlocked("Other"));
}

// The caller still believes in 100 XP, enough for the price of 60, but the file holds 100 - 70 =
// 30. Purchase must go by the stored balance: it refuses, writes no ownership key and leaves the
// 30 alone. With 60 stored it succeeds and leaves 0.
TEST(StoreItemTest, XpSpentByAnotherCopyOfTheGameCannotBuyTheItem) {
  testing_support::TempDir dir;
  const std::string path = dir.File("progress.db");
  engine::Runtime runtime(std::make_unique<engine::Store>(path));
  engine::Store other(path);  // a second game process on the same progress
  auto& item = runtime.CreateObject("Hat").AddComponent<game::r_StoreItem>();
  item.CustomAwake(60);
  progress::Set(keys::Cash, 100);
  const int seen = progress::Get(keys::Cash);
  ASSERT_TRUE(other.TakeInt("Cash", 70));
  EXPECT_FALSE(item.Purchase(seen, "Mia"));
  EXPECT_FALSE(item.IsUnlocked("Mia"));
  EXPECT_EQ(other.GetInt("Cash"), 30);
  progress::Set(keys::Cash, 60);
  EXPECT_TRUE(item.Purchase(60, "Mia"));
  EXPECT_EQ(other.GetInt("Cash"), 0);
  EXPECT_EQ(other.GetInt(item.GetKey("Mia")), 1) << "the purchase is on disk for every copy";
}

// The saved index 1 has to be in the store before the menu loads. It selects "Hat", since "Label"
// takes no index.
TEST_F(CostumeMenuTest, MenuWithoutBrowseButtonsLoadsItsPartsAndTouchesNoUi) {
  runtime.GetStore().SetInt(keys::CostumePart("Mia", keys::kHeadSlot), 1);
  auto& menu = MakeCharacter(false);
  Frames(1);
  EXPECT_EQ(menu.HeadIndex, 1);
  EXPECT_TRUE(menu.HeadParts[1]->GetSceneObject().ActiveSelf());
  EXPECT_FALSE(menu.HeadParts[0]->GetSceneObject().ActiveSelf());
  EXPECT_TRUE(canvas->ActiveSelf()) << "the canvas is left as authored";
  EXPECT_TRUE(price->text.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "OUTPUT LOAD Mia : (1/1)"));
  // No XP label: the seed waits for a menu that shows the balance.
  EXPECT_FALSE(runtime.GetStore().HasKey(keys::Cash.name));
  // The first call finds no balance and seeds 100. The second finds 7 and must keep it, or spent
  // XP would come back.
  menu.SetCash();
  EXPECT_EQ(progress::Get(keys::Cash), 100);
  progress::Set(keys::Cash, 7);
  menu.SetCash();
  EXPECT_EQ(progress::Get(keys::Cash), 7) << "only a missing balance is seeded";
}

// MakeCharacter creates the canvas active and no frame runs here, so the menu must hide it during
// its own set-up.
TEST_F(CostumeMenuTest, MenuWithButtonsOutsideTheCostumeScreenHidesItsCanvas) {
  MakeCharacter(true);
  EXPECT_FALSE(canvas->ActiveSelf());
}

}  // namespace
