// The character store in the garage, by taps: a character bought there is the one
// the paint shop dresses, with the shop's sounds for a purchase and a refusal.
#include "engine/audio/audio_source.h"
#include "game_fixture.h"

namespace {

class GarageCharacterTest : public testing_support::GameTest {
 protected:
  std::string LastSound() {
    auto* src = Get("Canvas/ShopSounds").GetComponent<engine::AudioSource>();
    return src && src->LastPlayedClip() ? src->LastPlayedClip()->name : "";
  }
  bool PaintPanelShown() { return Get("Canvas/PaintShop/ColorPanel").ActiveSelf(); }
};

TEST_F(GarageCharacterTest, BuyingACharacterOpensItsPaintAndPlaysTheShopsSounds) {
  Load("_Menu");
  ASSERT_EQ(Store().GetInt("Cash"), 100) << "a new player's seed";
  Tap("Canvas/CharacterStore/NextCharacter");
  Tap("Canvas/CharacterStore/BuyCharacter");
  EXPECT_EQ(LastSound(), "shop_cant");
  EXPECT_EQ(TextOf("Canvas/CharacterStore/PopupBuy/Message"), "You dont have enough XP");
  EXPECT_FALSE(PaintPanelShown());

  Store().SetInt("Cash", 5000);
  Tap("Canvas/CharacterStore/BuyCharacter");
  EXPECT_EQ(LastSound(), "shop_buy");
  EXPECT_TRUE(PaintPanelShown()) << "an owned character can be painted";
  EXPECT_EQ(Store().GetString("r_Chatacter_Selected"), "Kuro");
  EXPECT_EQ(TextOf("Canvas/CharacterStore/XP"), std::to_string(Store().GetInt("Cash")) + " XP");

  // The next visit opens on the bought character.
  Open();
  Load("_Menu");
  EXPECT_TRUE(Get("Canvas/CharacterStore/Characters/Kuro").ActiveInHierarchy());
}

}  // namespace
