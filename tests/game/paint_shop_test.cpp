// The paint shop as the character store drives it: OnCar for the shown car, then
// taps on the colour swatches through the event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/car_customization.h"
#include "game/progression/car_customization_loader.h"
#include "game/progression/color_shop.h"
#include "game/progression/color_shop_button.h"
#include "game/progression/random_color_manager.h"
#include "game/progression/shop_alert.h"
#include "runtime_fixture.h"

namespace {

using engine::Color;
using engine::Vec2;
using game::ColorShop;
using game::ColorShopButton;

// Four clearly different colours, so that a wrong index shows up as a wrong paint. All have alpha
// 1, which the random colour check relies on.
const Color kPaints[] = {{0.8f, 0.1f, 0.1f, 1}, {0.1f, 0.2f, 0.9f, 1}, {0.1f, 0.8f, 0.2f, 1}, {0.9f, 0.9f, 0.1f, 1}};
// Prices by colour index. Colour 0 costs nothing and counts as owned without a stored key.
const int kCosts[] = {0, 100, 100, 250};

// Builds a shop with four swatches, an alert banner and one car, then plays the part of the
// character store. A test fills the store, runs one frame, calls Show for the car and taps
// swatches; the results are read from the marks, the sound, the banner, the store and the car's
// material.
class PaintShopTest : public testing_support::RuntimeTest {
 protected:
  ColorShop* shop = nullptr;
  engine::SceneObject* panel = nullptr;
  engine::AudioSource* sound = nullptr;
  engine::Text* alert = nullptr;
  engine::Animator* alertAnimator = nullptr;
  std::vector<ColorShopButton*> buttons;
  // Shared with the car's customization component, so reading its colour here shows what was
  // painted on the car.
  std::shared_ptr<engine::Material> paint = engine::Material::Create("Nova Paint");
  engine::SceneObject* car = nullptr;

  void SetUp() override { Build(); }

  // Swatches are 120 apart and 100 wide, which leaves a gap of 20, so a click at one centre cannot
  // hit a neighbour.
  static Vec2 Swatch(int i) { return {100.0f + 120.0f * i, 300.0f}; }

  void Build() {
    // Holds on-create back until the whole tree is wired up, since the components refer to objects
    // that are created further down.
    engine::Runtime::BuildScope scope(runtime);
    Create("EventSystem").AddComponent<engine::EventSystem>();
    engine::SceneObject& banner = Create("ShopAlert");
    alertAnimator = &banner.AddComponent<engine::Animator>();
    auto& a = banner.AddComponent<game::ShopAlert>();
    alert = &Create("Text", &banner.GetTransform()).AddComponent<engine::Text>();
    a.txt = alert;

    engine::SceneObject& shopObject = Create("PaintShop");
    shop = &shopObject.AddComponent<ColorShop>();
    sound = &shopObject.AddComponent<engine::AudioSource>();
    // Any play counted later must come from the shop and not from the source being enabled.
    sound->playWhenEnabled = false;
    shop->sound = sound;
    shop->clickClip = engine::AudioClip::Create("click", 0.1f);
    shop->equipClip = engine::AudioClip::Create("equip", 0.1f);
    shop->buyClip = engine::AudioClip::Create("buy", 0.1f);
    shop->cantClip = engine::AudioClip::Create("cant", 0.1f);
    panel = &Create("ColorPanel", &shopObject.GetTransform());
    for (int i = 0; i < 4; ++i) {
      engine::SceneObject& cell = Create("Color" + std::to_string(i), &panel->GetTransform());
      auto& b = cell.AddComponent<ColorShopButton>();
      // The index links a cell to its paint, its price and its stored key; it must match the
      // cell's place in the two tables above.
      b.col = i;
      b.cost = kCosts[i];
      engine::SceneObject& swatch = Create("Swatch", &cell.GetTransform());
      auto& rect = swatch.AddComponent<engine::RectTransform>();
      rect.anchoredPosition = Swatch(i);
      rect.size = {100, 100};
      auto& image = swatch.AddComponent<engine::Image>();
      image.color = kPaints[i];
      swatch.AddComponent<engine::Button>();
      b.colorImg = image;
      b.lockedImg = Create("Locked", &cell.GetTransform());
      b.equippedImg = Create("Equipped", &cell.GetTransform());
      b.costTxt = Create("Cost", &cell.GetTransform()).AddComponent<engine::Text>();
      buttons.push_back(&b);
    }
    car = &Create("Nova");
    car->AddComponent<game::CarCustomization>().carMaterial = paint;
  }
  void Show(const std::string& carName, bool owned) {
    // The shop takes the car's name from this key and not from the object, which stays "Nova" even
    // when a test shows "Kuro". It must therefore be written before OnCar, under exactly this
    // spelling.
    runtime.GetStore().SetString("r_Chatacter_Selected", carName);
    shop->OnCar(*car, owned);
  }
  void Tap(int i) {
    engine::EventSystem::Current()->Click(Swatch(i));
    Frames(1);
  }
  bool Locked(int i) { return buttons[i]->lockedImg->ActiveSelf(); }
  bool Equipped(int i) { return buttons[i]->equippedImg->ActiveSelf(); }
  // Gives the marked colour only if exactly one mark is on. With none or several it returns -2,
  // which is no colour, so a mark that was not taken away makes the test fail.
  int Shown() {
    int n = -1, count = 0;
    for (int i = 0; i < 4; ++i)
      if (Equipped(i)) n = i, ++count;
    return count == 1 ? n : -2;
  }
  // Empty as long as nothing has been played.
  std::string LastSound() const { return sound->LastPlayedClip() ? sound->LastPlayedClip()->name : ""; }
  int Cash() { return runtime.GetStore().GetInt("Cash"); }
};

// With no keys at all, colour 0 is owned and worn, and the others are locked.
TEST_F(PaintShopTest, AnEmptyStoreOwnsAndWearsColourZero) {
  Frames(1);
  Show("Nova", true);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(Shown(), 0);
  EXPECT_FALSE(Locked(0));
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(Locked(i)) << i;
  EXPECT_EQ(buttons[3]->costTxt->text, "250");
  EXPECT_EQ(paint->color, kPaints[0]);
}

TEST_F(PaintShopTest, ExactlyThePriceBuysAndEquipsTheColour) {
  // Exactly the price of colour 3: 250 - 250 leaves 0, so the shop must accept equal amounts and
  // not just larger ones.
  runtime.GetStore().SetInt("Cash", 250);
  Frames(1);
  Show("Nova", true);
  Tap(3);
  EXPECT_EQ(Cash(), 0);
  // Ownership is kept under "Color", the car's name and the index; the worn colour is kept under
  // "Equip" and the name.
  EXPECT_EQ(runtime.GetStore().GetInt("ColorNova3"), 1);
  EXPECT_EQ(runtime.GetStore().GetInt("EquipNova"), 3);
  EXPECT_EQ(Shown(), 3);
  EXPECT_FALSE(Locked(3));
  EXPECT_EQ(paint->color, kPaints[3]) << "the material itself is painted";
  EXPECT_EQ(LastSound(), "buy");
  EXPECT_EQ(alert->text, "Color bought");
  EXPECT_EQ(alertAnimator->TriggerCount("show"), 1);
  EXPECT_FALSE(runtime.GetStore().HasKey("ColorNova0")) << "colour 0 has no key";
}

TEST_F(PaintShopTest, TooLittleXPCannotBuyAndChangesNothing) {
  // One short of the price of 100. The refusal must leave the cash, both keys, the lock and the
  // paint as they were.
  runtime.GetStore().SetInt("Cash", 99);
  Frames(1);
  Show("Nova", true);
  Tap(1);
  EXPECT_EQ(alert->text, "Cant buy");
  EXPECT_EQ(LastSound(), "cant");
  EXPECT_EQ(Cash(), 99);
  EXPECT_FALSE(runtime.GetStore().HasKey("ColorNova1"));
  EXPECT_FALSE(runtime.GetStore().HasKey("EquipNova"));
  EXPECT_TRUE(Locked(1));
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(paint->color, kPaints[0]);
}

TEST_F(PaintShopTest, EquippingAnOwnedColourMovesTheMarkAndThePaint) {
  // Owned but not equipped: with no equip key, the car still starts in colour 0.
  runtime.GetStore().SetInt("ColorNova2", 1);
  Frames(1);
  Show("Nova", true);
  // Some sounds may have been played already, so the silent tap is judged by the count staying the
  // same.
  const int plays = sound->PlayCount();
  Tap(0);
  EXPECT_EQ(sound->PlayCount(), plays) << "tapping the equipped colour plays nothing";
  EXPECT_EQ(Shown(), 0);
  Tap(2);
  EXPECT_EQ(LastSound(), "equip");
  EXPECT_EQ(Shown(), 2);
  EXPECT_EQ(runtime.GetStore().GetInt("EquipNova"), 2);
  EXPECT_EQ(paint->color, kPaints[2]);
  EXPECT_EQ(Cash(), 0);
}

// A car that is not owned is painted with colour 0, but its stored choice is not overwritten.
// Showing it again as owned brings colour 3 back.
TEST_F(PaintShopTest, ACarNotOwnedHidesThePanelAndWearsColourZero) {
  runtime.GetStore().SetInt("ColorNova3", 1);
  runtime.GetStore().SetInt("EquipNova", 3);
  Frames(1);
  Show("Nova", false);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(paint->color, kPaints[0]);
  Show("Nova", true);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(paint->color, kPaints[3]);
  EXPECT_EQ(Shown(), 3);
}

TEST_F(PaintShopTest, EachCarKeepsItsOwnColours) {
  runtime.GetStore().SetInt("ColorNova1", 1);
  runtime.GetStore().SetInt("EquipNova", 1);
  Frames(1);
  // The second name differs from "Nova" only in case, which shows that the keys are
  // case-sensitive.
  for (const char* other : {"Kuro", "nova"}) {
    SCOPED_TRACE(other);
    Show(other, true);
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(Locked(1));
  }
  Show("Nova", true);
  EXPECT_EQ(Shown(), 1);
}

TEST_F(PaintShopTest, AStoredColourOutsideTheShopShowsColourZero) {
  // The shop has indices 0 to 3, so 7 matches no swatch. It is reported as an error naming the
  // number, and colour 0 is shown in its place.
  runtime.GetStore().SetInt("EquipNova", 7);
  Frames(1);
  Show("Nova", true);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(paint->color, kPaints[0]);
  bool logged = false;
  for (const auto& l : log.Lines()) logged = logged || (l.level == engine::LogLevel::Error && l.text.find("7") != std::string::npos);
  EXPECT_TRUE(logged);
  Tap(0);  // the tap on colour 0 equips it for good
  EXPECT_EQ(runtime.GetStore().GetInt("EquipNova"), 0);
}

TEST_F(PaintShopTest, TheAIColourListIsFilledOnceFromTheShop) {
  // Created after the shop but before its first frame, which is when the shop fills the manager's
  // list.
  engine::SceneObject& m = Create("RandomColorManager");
  auto& manager = m.AddComponent<game::RandomColorManager>();
  Frames(1);  // the shop's first frame
  ASSERT_EQ(manager.colors.size(), 4u);
  EXPECT_EQ(manager.colors[2], kPaints[2]);
  shop->UpdateRandomColors();
  EXPECT_EQ(manager.colors.size(), 4u) << "a full list is left alone";
  // A later manager copy destroys itself; the list stays the first one's.
  Create("RandomColorManager 2").AddComponent<game::RandomColorManager>();
  Frames(1);
  EXPECT_EQ(game::RandomColorManager::instance.Get(), &manager);
  // The pick is random, so only the alpha shared by the four paints can be checked.
  EXPECT_EQ(game::RandomColorManager::getRandomColor().a, 1.0f);
}

TEST_F(PaintShopTest, TheLoaderPaintsItsStoredFixedColourEveryFrame) {
  struct Case {
    int stored;  // -1 = absent
    Color expected;
  };
  const Color untouched{0.5f, 0.5f, 0.5f, 1};
  // A missing key gives colour 0, 3 gives the loader's color3, and 8, for which it has no colour,
  // leaves the material alone.
  for (const Case c : {Case{-1, kPaints[0]}, Case{3, kPaints[3]}, Case{8, untouched}}) {
    SCOPED_TRACE(c.stored);
    runtime.GetStore().DeleteKey("CarColor");
    if (c.stored >= 0) runtime.GetStore().SetInt("CarColor", c.stored);
    // A new material for each case, because loaders from earlier cases stay in the scene and go on
    // painting their own.
    auto material = engine::Material::Create("Loader Paint");
    material->color = untouched;
    auto& loader = Create("Loader").AddComponent<game::CarCustomizationLoader>();
    loader.carMaterial = material;
    loader.color0 = kPaints[0];
    loader.color3 = kPaints[3];
    Frames(2);
    EXPECT_EQ(material->GetColor("_Color"), c.expected);
    // Undoes the paint so that the next frame has to apply it again; a loader that painted just
    // once would fail here.
    material->color = untouched;
    Frames(1);
    EXPECT_EQ(material->GetColor("_Color"), c.expected) << "painted again every frame";
  }
}

TEST_F(PaintShopTest, LoadLevelFlushesLogsAndLoadsAfterAFifthOfASecond) {
  runtime.AddScene("Next", [](engine::Scene& s) { s.CreateObject("Marker"); });
  Frames(1);
  car->GetComponent<game::CarCustomization>()->LoadLevel("Next");
  bool logged = false;
  for (const auto& l : log.Lines()) logged = logged || (l.level == engine::LogLevel::Info && l.text.find("Next") != std::string::npos);
  EXPECT_TRUE(logged);
  // The load is due at 0.2 seconds: at 0.15 the marker must be missing, and at 0.25 the new scene
  // must have created it.
  RunFor(0.15f);
  EXPECT_FALSE(runtime.FindActive("Marker"));
  RunFor(0.1f);
  EXPECT_TRUE(runtime.FindActive("Marker"));
}

}  // namespace
