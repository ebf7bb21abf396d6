// The character store and costume screen, played through taps on their buttons.
#include <gtest/gtest.h>

#include <string>

#include "content/resource_root.h"
#include "content/scenes/character_roster.h"
#include "content/scenes/character_selection_scene.h"
#include "content/scenes/character_store_panel.h"
#include "engine/input/input.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/r_menu_costume.h"
#include "game/state/progress_keys.h"
#include "game/state/scene_names.h"
#include "runtime_fixture.h"

namespace {

namespace keys = game::keys;
namespace progress = game::progress;
namespace scenes = game::scenes;

// Paths given to Find, Shown, TextOf and Tap start below this panel. The car kit's objects sit
// outside it, so that test calls FindPath with whole paths.
constexpr const char* kStore = "Canvas/CharacterStore/";

// Each test writes what it needs into the store, calls Open and then taps. The constructor only
// registers the scenes and loads none, so progress set before Open is what the screen starts from.
class CharacterSelectionTest : public testing_support::RuntimeTest {
 protected:
  // Expected names, prices and part lists are read from here rather than written into the tests,
  // so a change of content does not break them while two characters and two parts per slot remain.
  content::CharacterRoster roster;

  CharacterSelectionTest() {
    // The root has to be set before the roster is loaded, since the roster is read through these
    // resources.
    runtime.GetResources().SetRoot(content::ResourceRoot());
    roster = content::LoadCharacterRoster(runtime.GetResources());
    // The garage as a stand-in that carries the store the way the real one does.
    runtime.AddScene(scenes::kMenu, [](engine::Scene& scene) {
      // Tap clicks through EventSystem::Current(), so this bare garage needs an event system of
      // its own.
      scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
      content::BuildCharacterStore(scene.CreateObject("Canvas"));
    });
    runtime.AddScene(scenes::kCharacterSelection, content::BuildCharacterSelectionScene);
    // An empty scene is enough here: the play test checks only that it becomes the active one.
    runtime.AddScene(scenes::kRaceTrack, [](engine::Scene&) {});
  }

  // Loads the scene afresh even when it is already active, which is how the tests leave a screen
  // and come back: the store carries over, unsaved previews do not. The ASSERT ends only this
  // helper, not the test that called it.
  void Open(const char* scene = scenes::kCharacterSelection) {
    runtime.LoadScene(scene);
    Frames(2);
    ASSERT_EQ(runtime.ActiveScene().Name(), scene);
  }
  // A wrong path is recorded as a failure and answered with a new placeholder object, so the
  // reference returned stays valid and the test can go on to report the rest.
  engine::SceneObject& Find(const std::string& path) {
    engine::SceneObject* o = runtime.ActiveScene().FindPath(kStore + path);
    if (!o) ADD_FAILURE() << "no object " << path;
    return o ? *o : runtime.ActiveScene().CreateObject("missing");
  }
  // Asks about the whole hierarchy, so a widget that is itself switched on still counts as hidden
  // under a hidden parent.
  bool Shown(const std::string& path) { return Find(path).ActiveInHierarchy(); }
  std::string TextOf(const std::string& path) {
    auto* text = Find(path).GetComponentInChildren<engine::Text>(true);
    // A missing label gives a text no test expects, so the comparison fails with a readable
    // message instead of following a null pointer.
    return text ? text->text : "<no label>";
  }
  // A tap at the middle of the widget, through the event system as the window sends it.
  void Tap(const std::string& path) {
    // The click is sent by position, not to the object: a rect at x 100 and 40 wide is clicked at
    // x 120.
    const engine::Rect r = Find(path).GetComponent<engine::RectTransform>()->ScreenRect();
    ASSERT_NE(engine::EventSystem::Current(), nullptr);
    engine::EventSystem::Current()->Click({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    // One frame lets the tap take effect before the caller looks. Tests that change scene run a
    // further frame before checking its name.
    Frames(1);
  }
  void TapTimes(const std::string& path, int n) {
    for (int i = 0; i < n; ++i) Tap(path);
  }
  // Ends in a slash, so a child's name can be added directly.
  std::string Character(const std::string& name) { return "Characters/" + name + "/"; }
  // The name of the one part of a character's slot that is shown ("" when none is).
  std::string ShownPart(const std::string& character, const std::string& slot) {
    // Names are joined rather than stopping at the first, so two parts shown at once give a string
    // that matches neither. ActiveSelf looks at the part's own switch, whatever its parents'
    // state.
    std::string shown;
    for (engine::Transform* t : Find(Character(character) + slot).GetTransform().Children())
      if (t->GetSceneObject().ActiveSelf()) shown += t->GetSceneObject().Name();
    return shown;
  }
  // The saved balance, not the one on screen; tests compare the "XP" label with it separately.
  int Cash() { return progress::Get(keys::Cash); }
  std::string First() const { return roster.characters.at(0).name; }
  std::string Second() const { return roster.characters.at(1).name; }
};

// One row per costume slot, so a single loop can test all three. The member pointers pick the
// data: roster.*slot.parts is the slot's part list, and character.*slot.price is what that
// character pays for a part in it.
struct SlotCase {
  const char* slot;  // child of the character and prefix of its buttons
  // Goes into the store key of the saved part index, while slot names scene objects. The view owns
  // no characters, so it must refer to text that outlives kSlots.
  std::string_view suffix;
  const std::vector<content::CostumePartSetup> content::CharacterRoster::*parts;
  int content::CharacterSetup::*price;
};
const SlotCase kSlots[] = {
    {"Head", keys::kHeadSlot, &content::CharacterRoster::head, &content::CharacterSetup::headPrice},
    {"Body", keys::kBodySlot, &content::CharacterRoster::body, &content::CharacterSetup::bodyPrice},
    {"Legs", keys::kLegsSlot, &content::CharacterRoster::legs, &content::CharacterSetup::legsPrice},
};

// The other tests lean on these minimums: they buy part 1 and expect the last part to differ from
// the first, and a price above zero keeps the balance of price - 1 from going negative.
TEST_F(CharacterSelectionTest, RosterHasFourCharactersWithCarTemplatesAndPricedParts) {
  ASSERT_GE(roster.characters.size(), 4u);
  EXPECT_GT(roster.characterPrice, 0);
  for (const auto& slot : kSlots) EXPECT_GE((roster.*slot.parts).size(), 2u) << slot.slot;
  for (const auto& c : roster.characters) {
    SCOPED_TRACE(c.name);
    EXPECT_GT(c.headPrice, 0);
    EXPECT_GT(c.bodyPrice, 0);
    EXPECT_GT(c.legsPrice, 0);
  }
}

// Nothing is stored before Open, so the balance, the selected character and the part indices found
// afterwards were all put there by opening the screen.
TEST_F(CharacterSelectionTest, NewPlayerStartsWithTheSeedAndTheFirstCharacterInFirstParts) {
  Open();
  EXPECT_EQ(Cash(), game::r_MenuCostume::kDefaultCash);
  EXPECT_EQ(TextOf("XP"), std::to_string(game::r_MenuCostume::kDefaultCash) + " XP");
  EXPECT_EQ(progress::Get(keys::CharacterSelected), First());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Saved Character Selected [" + First() + "]"));
  for (const auto& c : roster.characters) EXPECT_EQ(Shown(Character(c.name)), c.name == First()) << c.name;
  EXPECT_FALSE(Shown("BuyCharacter"));
  EXPECT_FALSE(Shown("CharacterPrice"));
  // The costume controls show on this screen only.
  EXPECT_TRUE(Shown(Character(First()) + "Canvas"));
  for (const auto& slot : kSlots) {
    SCOPED_TRACE(slot.slot);
    EXPECT_EQ(ShownPart(First(), slot.slot), (roster.*slot.parts)[0].name);
    EXPECT_FALSE(Shown(Character(First()) + "Canvas/" + slot.slot + "Buy"));
    // The fallback of -1 tells a saved index 0 from a key that was never written.
    EXPECT_EQ(runtime.GetStore().GetInt(keys::CostumePart(First(), slot.suffix), -1), 0);
  }
}

TEST_F(CharacterSelectionTest, BrowsingASlotWrapsAndOnlyPreviewsPartsNotOwned) {
  Open();
  const std::string canvas = Character(First()) + "Canvas/";
  for (const auto& slot : kSlots) {
    SCOPED_TRACE(slot.slot);
    const auto& parts = roster.*slot.parts;
    const int price = roster.characters[0].*slot.price;
    // From part 0, Left wraps to the last part and the next Right wraps back to 0.
    Tap(canvas + slot.slot + "Left");
    EXPECT_EQ(ShownPart(First(), slot.slot), parts.back().name);
    EXPECT_TRUE(Shown(canvas + slot.slot + "Buy"));
    EXPECT_EQ(TextOf(canvas + slot.slot + "Price"), "Unlock For :XP " + std::to_string(price));
    EXPECT_EQ(runtime.GetStore().GetInt(keys::CostumePart(First(), slot.suffix), -1), 0) << "a preview is not saved";
    TapTimes(canvas + slot.slot + "Right", 1);
    EXPECT_EQ(ShownPart(First(), slot.slot), parts[0].name) << "past the last comes the first";
    EXPECT_FALSE(Shown(canvas + slot.slot + "Buy"));
    // Ends each slot on part 1, which is not owned, so that reopening the screen has a preview to
    // discard.
    TapTimes(canvas + slot.slot + "Right", 1);
  }
  // Leaving on previews and coming back shows the last owned parts.
  Open();
  for (const auto& slot : kSlots) EXPECT_EQ(ShownPart(First(), slot.slot), (roster.*slot.parts)[0].name);
}

// Tries both sides of the price boundary. The short balance comes first because it leaves the part
// unowned; the second round can then open on part 0 again and buy the same part with the exact
// price, leaving 0 XP.
TEST_F(CharacterSelectionTest, BuyingAPartTakesItsPriceOnlyWhenTheBalanceCoversIt) {
  const std::string canvas = Character(First()) + "Canvas/";
  for (const auto& slot : kSlots) {
    SCOPED_TRACE(slot.slot);
    const int price = roster.characters[0].*slot.price;
    const std::string part = (roster.*slot.parts)[1].name;
    const std::string boughtKey = keys::ItemPurchased(First(), part);
    for (int balance : {price - 1, price}) {
      SCOPED_TRACE(balance);
      const bool enough = balance >= price;
      // Set before Open, so the screen is built with this balance.
      progress::Set(keys::Cash, balance);
      Open();
      Tap(canvas + slot.slot + "Right");
      Tap(canvas + slot.slot + "Buy");
      EXPECT_TRUE(Shown(canvas + "PopupBuy"));
      EXPECT_EQ(TextOf(canvas + "PopupBuy"),
                enough ? "You Have Successfully Purchased!" : "You Dont Have Enough Money");
      EXPECT_EQ(Cash(), enough ? 0 : balance);
      EXPECT_EQ(TextOf("XP"), std::to_string(Cash()) + " XP");
      EXPECT_EQ(runtime.GetStore().HasKey(boughtKey), enough);
      EXPECT_EQ(runtime.GetStore().GetInt(keys::CostumePart(First(), slot.suffix), -1), enough ? 1 : 0);
      EXPECT_EQ(Shown(canvas + slot.slot + "Buy"), !enough);
      // Just over the second that the popup stays up, leaving a margin for frame steps.
      RunFor(1.1f);
      EXPECT_FALSE(Shown(canvas + "PopupBuy")) << "the popup goes after a second";
    }
    // Bought parts stay on across visits.
    Open();
    EXPECT_EQ(ShownPart(First(), slot.slot), part);
  }
}

// 99 lies past the end of the list and -1 before its start, so both bounds are covered.
TEST_F(CharacterSelectionTest, StoredSlotIndexOutsideItsPartsOpensTheFirstPartWithAnError) {
  for (int stored : {99, -1}) {
    SCOPED_TRACE(stored);
    log.Clear();
    const std::string key = keys::CostumePart(First(), keys::kBodySlot);
    runtime.GetStore().SetInt(key, stored);
    Open();
    EXPECT_EQ(ShownPart(First(), "Body"), roster.body[0].name);
    // At least one message is asked for, not exactly one, so a repeated report of the same index
    // also passes.
    EXPECT_GE(log.Count("Stored index " + std::to_string(stored) + " of \"" + key + "\" is outside its " +
                        std::to_string(roster.body.size()) + " entries; showing entry 0"),
              1);
  }
}

TEST_F(CharacterSelectionTest, CharactersKeepSeparateCostumes) {
  // Marks the second character as owned: a character's purchase key uses its own name as the item.
  // Without it, stepping to that character would be a mere preview and would not select it.
  runtime.GetStore().SetInt(keys::ItemPurchased(Second(), roster.characters[1].name), 1);
  runtime.GetStore().SetInt(keys::CostumePart(First(), keys::kHeadSlot), 0);
  progress::Set(keys::Cash, 10000);
  Open();
  Tap(Character(First()) + "Canvas/HeadRight");
  Tap(Character(First()) + "Canvas/HeadBuy");
  Tap("NextCharacter");
  EXPECT_EQ(progress::Get(keys::CharacterSelected), Second());
  EXPECT_EQ(ShownPart(Second(), "Head"), roster.head[0].name);
  EXPECT_FALSE(Shown(Character(Second()) + "Canvas/HeadBuy"));
  Tap(Character(Second()) + "Canvas/HeadRight");
  EXPECT_TRUE(Shown(Character(Second()) + "Canvas/HeadBuy")) << "the first character's purchase is its own";
}

// Nothing but the first character is owned here, so the saved selection must stay on it through
// wraps in both directions and a step to the second.
TEST_F(CharacterSelectionTest, BrowsingCharactersWrapsAndSelectsOnlyOwnedOnes) {
  Open();
  Tap("PreviousCharacter");
  const std::string last = roster.characters.back().name;
  EXPECT_TRUE(Shown(Character(last)));
  EXPECT_FALSE(Shown(Character(First())));
  EXPECT_TRUE(Shown("BuyCharacter"));
  EXPECT_EQ(TextOf("CharacterPrice"), "Unlock For XP " + std::to_string(roster.characterPrice));
  EXPECT_EQ(progress::Get(keys::CharacterSelected), First());
  Tap("NextCharacter");
  EXPECT_TRUE(Shown(Character(First())));
  EXPECT_FALSE(Shown("BuyCharacter"));
  Tap("NextCharacter");
  EXPECT_TRUE(Shown(Character(Second())));
  EXPECT_EQ(progress::Get(keys::CharacterSelected), First());
}

TEST_F(CharacterSelectionTest, BuyingACharacterTakesItsPriceOnlyWhenTheBalanceCoversIt) {
  const int price = roster.characterPrice;
  for (int balance : {price - 1, price}) {
    SCOPED_TRACE(balance);
    const bool enough = balance >= price;
    progress::Set(keys::Cash, balance);
    Open();
    // A refused purchase leaves the first character selected, so in both rounds this step lands on
    // the second one.
    Tap("NextCharacter");
    Tap("BuyCharacter");
    EXPECT_TRUE(Shown("PopupBuy"));
    EXPECT_EQ(TextOf("PopupBuy"), enough ? "You have successfully purchased!" : "You dont have enough XP");
    EXPECT_EQ(Cash(), enough ? 0 : balance);
    EXPECT_EQ(TextOf("XP"), std::to_string(Cash()) + " XP");
    EXPECT_EQ(progress::Get(keys::CharacterSelected), enough ? Second() : First());
    EXPECT_EQ(Shown("BuyCharacter"), !enough);
    // The two waits add up to 2.1 seconds: the popup is checked at 1.5, while still up, and again
    // just past its two seconds.
    RunFor(1.5f);
    EXPECT_TRUE(Shown("PopupBuy")) << "the store's popup stays two seconds";
    RunFor(0.6f);
    EXPECT_FALSE(Shown("PopupBuy"));
  }
  // The bought character comes back selected.
  Open();
  EXPECT_TRUE(Shown(Character(Second())));
}

// The unknown name is also overwritten in the store with the first character's, not just passed
// over on screen.
TEST_F(CharacterSelectionTest, UnknownSavedCharacterOpensTheFirstWithAnError) {
  progress::Set(keys::CharacterSelected, "Nobody");
  Open();
  EXPECT_TRUE(Shown(Character(First())));
  EXPECT_EQ(progress::Get(keys::CharacterSelected), First());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Saved character [Nobody] is not in the store; showing the first one"));
}

TEST_F(CharacterSelectionTest, GarageShowsTheStoreWithoutCostumeControlsAndLeadsBothWays) {
  Open(scenes::kMenu);
  EXPECT_TRUE(Shown(Character(First())));
  EXPECT_FALSE(Shown(Character(First()) + "Canvas"));
  EXPECT_EQ(ShownPart(First(), "Legs"), roster.legs[0].name) << "dressed, only not browsable";
  Tap("NavButton");
  Frames(1);
  EXPECT_EQ(runtime.ActiveScene().Name(), scenes::kCharacterSelection);
  // With the frame before it, this gives the new scene the same two frames that Open allows before
  // anything in it is tapped.
  Frames(1);
  Tap("NavButton");
  Frames(1);
  EXPECT_EQ(runtime.ActiveScene().Name(), scenes::kMenu);
}

TEST_F(CharacterSelectionTest, PlayLoadsTheRaceTrack) {
  Open();
  Tap("PlayButton");
  Frames(1);
  EXPECT_EQ(runtime.ActiveScene().Name(), scenes::kRaceTrack);
}

TEST_F(CharacterSelectionTest, CarKitKeysStepTheWingAndTheLiveryAndRememberThem) {
  Open();
  // Joins the names of all the wings switched on, so anything but exactly one fails the
  // comparison.
  auto shownWing = [&] {
    std::string shown;
    for (engine::Transform* t : runtime.ActiveScene().FindPath("Canvas/Spoiler/Wings")->GetTransform().Children())
      if (t->GetSceneObject().ActiveSelf()) shown += t->GetSceneObject().Name();
    return shown;
  };
  auto livery = [&] {
    auto* image = runtime.ActiveScene().FindPath("Canvas/Spoiler/Livery")->GetComponent<engine::Image>();
    // A missing material or texture gives an empty name, which fails the comparison instead of
    // crashing.
    return image->material && image->material->mainTexture ? image->material->mainTexture->Name() : "";
  };
  EXPECT_EQ(shownWing(), "Low Wing");
  EXPECT_EQ(livery(), "livery_Plain");
  auto& input = runtime.Service<engine::Input>();
  // Each key is down for one frame and up for the next, so it counts as a single press: the wing
  // and the livery each move on by one.
  for (engine::KeyCode key : {engine::KeyCode::G, engine::KeyCode::Q}) {
    input.PressKey(key);
    Frames(1);
    input.ReleaseKey(key);
    Frames(1);
  }
  EXPECT_EQ(shownWing(), "Duck Tail");
  EXPECT_EQ(livery(), "livery_Stripes");
  Open();
  EXPECT_EQ(shownWing(), "Duck Tail");
  EXPECT_EQ(livery(), "livery_Stripes");
  // The wing is remembered by name but the livery by index, where 1 is the stripes that follow the
  // plain one.
  EXPECT_EQ(runtime.GetStore().GetString(keys::SelectedAttachment("Spoiler")), "Duck Tail");
  EXPECT_EQ(runtime.GetStore().GetInt(keys::CurrentTexture("Spoiler")), 1);
}

}  // namespace
