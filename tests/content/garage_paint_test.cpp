// The garage's paint shop with the character store, by taps: what is bought and
// equipped shows on the showroom car and is the paint the race car wears.
#include <algorithm>
#include <vector>

#include "content/scenes/paint_colors.h"
#include "engine/audio/audio_source.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "game/progression/random_color_manager.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"
#include "game_fixture.h"

namespace {

// Buys and equips colours by tapping swatches, then follows the chosen paint from the shop to the
// showroom car and on to the cars in a race. The swatch colours on screen serve as the reference,
// so no test repeats a colour value. Balances and owned paints are put in the store before the
// menu loads.
const char* const kColors = "Canvas/PaintShop/ColorPanel/Colors";

class GaragePaintTest : public testing_support::GameTest {
 protected:
  static std::string Swatch(int i) { return std::string(kColors) + "/Color" + std::to_string(i) + "/Swatch"; }
  engine::Color SwatchColor(int i) { return Get(Swatch(i)).GetComponent<engine::Image>()->color; }
  bool Locked(int i) { return Get(Swatch(i) + "/Locked").ActiveSelf(); }
  bool Equipped(int i) { return Get(Swatch(i) + "/Equipped").ActiveSelf(); }
  // The paint of the 3-D car on the character's showroom stand.
  engine::Color Showroom(const std::string& character) {
    return Get("Canvas/CharacterStore/Characters/" + character + "/Showroom/Stand/Showroom Car")
        .GetComponent<engine::MeshRenderer>()->material->color;
  }
  bool PaintPanelShown() { return Get("Canvas/PaintShop/ColorPanel").ActiveSelf(); }
  std::string LastSound() {
    auto* src = Get("Canvas/ShopSounds").GetComponent<engine::AudioSource>();
    return src && src->LastPlayedClip() ? src->LastPlayedClip()->name : "";
  }
  std::string Alert() { return TextOf("Canvas/ShopAlert/Banner/Message"); }
  // The paint of the player's car in the race; none (a failure) without that car.
  engine::Color RaceCarPaint() {
    vehicle_kit::CarController* car = vehicle_kit::PlayerRegistry::Get().PlayerVehicle();
    engine::Transform* body = car ? car->GetTransform().Find("Body") : nullptr;
    if (!body) ADD_FAILURE() << "no player's car with a body in " << Scene();
    return body ? body->GetSceneObject().GetComponent<engine::MeshRenderer>()->material->color : engine::Color::Clear();
  }
  // The price of the first colour on sale, as the shipped colour list sets it.
  int FirstPrice() { return content::LoadPaintColors(runtime->GetResources()).at(1).cost; }
};

TEST_F(GaragePaintTest, TheFirstCharacterWearsTheFactoryPaint) {
  Load("_Menu");
  EXPECT_EQ(Store().GetString("r_Chatacter_Selected"), "Nova");
  EXPECT_TRUE(PaintPanelShown());
  EXPECT_TRUE(Equipped(0));
  EXPECT_FALSE(Locked(0));
  EXPECT_TRUE(Locked(1));
  ASSERT_GT(FirstPrice(), 0);
  EXPECT_EQ(TextOf(std::string(kColors) + "/Color1/Cost"), std::to_string(FirstPrice()));
  EXPECT_EQ(Showroom("Nova"), SwatchColor(0));
}

TEST_F(GaragePaintTest, ABoughtColourIsWornInTheShowroomAndInTheRace) {
  Store().SetInt("Cash", FirstPrice());
  Load("_Menu");
  Tap(Swatch(1));
  EXPECT_EQ(Alert(), "Color bought");
  EXPECT_EQ(LastSound(), "shop_buy");
  EXPECT_EQ(Store().GetInt("Cash"), 0);
  EXPECT_EQ(TextOf("Canvas/CharacterStore/XP"), "0 XP") << "the store's XP label follows the purchase";
  EXPECT_EQ(Store().GetInt("ColorNova1"), 1);
  EXPECT_EQ(Store().GetInt("EquipNova"), 1);
  EXPECT_TRUE(Equipped(1));
  EXPECT_FALSE(Equipped(0));
  const engine::Color arctic = SwatchColor(1);
  EXPECT_EQ(Showroom("Nova"), arctic);

  // The race from the level select: the player's car wears the equipped paint.
  Tap("Canvas/MenuBar/RaceButton");
  Tap("Canvas/LevelSelect/Holder/BuyButton");
  ASSERT_NE(Scene(), "_Menu");
  Frames(2);
  EXPECT_EQ(RaceCarPaint(), arctic);
}

TEST_F(GaragePaintTest, TooLittleXPLeavesTheColourLocked) {
  Store().SetInt("Cash", FirstPrice() - 1);
  Load("_Menu");
  Tap(Swatch(1));
  EXPECT_EQ(Alert(), "Cant buy");
  EXPECT_TRUE(Get("Canvas/ShopAlert/Banner").ActiveSelf());
  EXPECT_EQ(LastSound(), "shop_cant");
  EXPECT_EQ(Store().GetInt("Cash"), FirstPrice() - 1);
  EXPECT_TRUE(Locked(1));
  EXPECT_TRUE(Equipped(0));
  EXPECT_FALSE(Store().HasKey("ColorNova1"));
}

// The store says that Kuro's colour 3 is bought and equipped, but Kuro himself is not owned. The
// showroom must ignore those keys and show colour 0 until the character is bought.
TEST_F(GaragePaintTest, ACharacterNotOwnedShowsNoPaintShopAndItsFactoryPaint) {
  Store().SetInt("ColorKuro3", 1);
  Store().SetInt("EquipKuro", 3);
  Load("_Menu");
  Tap("Canvas/CharacterStore/NextCharacter");
  EXPECT_FALSE(PaintPanelShown());
  EXPECT_EQ(Showroom("Kuro"), SwatchColor(0));
  EXPECT_EQ(Store().GetString("r_Chatacter_Selected"), "Nova") << "browsing keeps the owned selection";
  Tap("Canvas/CharacterStore/PreviousCharacter");
  EXPECT_TRUE(PaintPanelShown());
}

// A shop of 30 colours, entry 5 bad: every colour can be reached through the pages and
// keeps its id, and the colour bought on a later page is the one shown and raced in.
TEST_F(GaragePaintTest, EveryColourOfALongListIsReachedThroughThePages) {
  runtime->GetResources().SetRoot(
      testing_support::ResourcesWithPaint(runtime->GetResources().Root(), dir.Path(), 30, [](int i) -> std::string {
        if (i == 5) return R"({"name": "Bad"})";
        return R"({"name": "C)" + std::to_string(i) + R"(", "color": [)" + std::to_string(i / 30.0) +
               R"(, 0.5, 0.5], "cost": 10})";
      }));
  Store().SetInt("Cash", 1000);
  Load("_Menu");
  auto shown = [&] {
    std::vector<int> ids;
    for (int i = 0; i < 30; ++i)
      if (engine::SceneObject* cell = Find(std::string(kColors) + "/Color" + std::to_string(i)); cell && cell->ActiveInHierarchy())
        ids.push_back(i);
    return ids;
  };
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(Find(std::string(kColors) + "/Color5"), nullptr) << "the bad entry is not on sale";
  Tap("Canvas/PaintShop/ColorPanel/NextPage");
  EXPECT_EQ(shown(), (std::vector<int>{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
  Tap(Swatch(20));
  EXPECT_EQ(Store().GetInt("ColorNova20"), 1);
  EXPECT_EQ(Store().GetInt("EquipNova"), 20);
  const engine::Color bought = SwatchColor(20);
  Tap("Canvas/PaintShop/ColorPanel/NextPage");
  EXPECT_EQ(shown(), (std::vector<int>{25, 26, 27, 28, 29}));
  Tap("Canvas/PaintShop/ColorPanel/NextPage");
  EXPECT_EQ(shown().front(), 0) << "past the last page comes the first";

  // Another visit opens on the page of the equipped colour; the race car wears it.
  Load("_Menu");
  EXPECT_TRUE(Equipped(20));
  EXPECT_TRUE(Get(Swatch(20)).ActiveInHierarchy());
  EXPECT_EQ(Showroom("Nova"), bought);
  Load(FirstRaceScene());
  Frames(2);
  EXPECT_EQ(RaceCarPaint(), bought);
}

TEST_F(GaragePaintTest, TheAICarsDrawTheirPaintFromTheShopsColours) {
  Load("_Menu");
  Load("_Menu");  // a second visit adds nothing
  std::vector<engine::Color> shop;
  for (int i = 0; Find(Swatch(i)); ++i) shop.push_back(SwatchColor(i));
  ASSERT_GE(shop.size(), 8u);
  ASSERT_TRUE(game::RandomColorManager::instance);
  EXPECT_EQ(game::RandomColorManager::instance->colors, shop);
  Load(FirstRaceScene());
  Frames(2);
  std::vector<vehicle_kit::CarController*> cars;
  runtime->ActiveScene().FindObjectsOfType(cars);
  int ai = 0;
  for (auto* c : cars) {
    if (c == vehicle_kit::PlayerRegistry::Get().PlayerVehicle()) continue;
    engine::Transform* body = c->GetTransform().Find("Body");
    if (!body) continue;
    ++ai;
    const engine::Color paint = body->GetSceneObject().GetComponent<engine::MeshRenderer>()->OwnMaterial().color;
    EXPECT_NE(std::find(shop.begin(), shop.end(), paint), shop.end());
  }
  EXPECT_GE(ai, 3);
}

}  // namespace
