/*
 * Takes the game from its title screen to the final race by tapping screen objects, while bot
 * components do the driving. The entry function prepares the store, the runtime, the scenes and a
 * persistent bot object, then hands over to one tour object whose steps run in a fixed order. Each
 * step relies on the scene the one before it left active. Failed expectations collect in the
 * screen player, and the closing summary turns them into the exit code. Earnings and spending are
 * measured as differences in stored cash around an action, not taken from labels.
 */
#include "content/play/game_tour.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "content/play/own_race_bot.h"
#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "content/scenes/garage_scene.h"
#include "content/ui/screen_player.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/progression/level_select_menu.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "game/state/scene_names.h"
#include "game/state/xp_text.h"

namespace content {

namespace {

using engine::SceneObject;

constexpr const char* kStore = "Canvas/CharacterStore";
constexpr const char* kPaintPanel = "Canvas/PaintShop/ColorPanel";
constexpr const char* kColors = "Canvas/PaintShop/ColorPanel/Colors";
constexpr const char* kLevels = "Canvas/LevelSelect/Holder";
constexpr const char* kFinish = "Canvas/FinishMenu";
constexpr const char* kFinalMenu = "Race HUD/Final Menu";

std::string Path(const char* root, const std::string& child) { return std::string(root) + "/" + child; }

// The first whole number in a label ("1500 XP" -> 1500); -1 when there is none.
int NumberIn(const std::string& text) {
  // Reads just the first run of digits, so a label must not split its number: "1,500 XP" would
  // give 1. A run too large for an int leaves n at -1, because from_chars does not write on
  // overflow.
  auto digit = std::find_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  int n = -1;
  if (digit != text.end()) std::from_chars(&*digit, text.data() + text.size(), n);
  return n;
}

// Reads the stored value afresh on each call, so code that needs a difference has to keep the
// earlier value itself.
int Cash() { return game::progress::Get(game::keys::Cash); }

// Made for a single Run(). The runtime, the options and the stream are held by reference and must
// outlive it. Most fields are totals for the summary, but colourCost_ also decides how long the
// tour keeps racing for XP.
class Tour {
 public:
  Tour(engine::Runtime& runtime, const TourOptions& options, std::ostream& out)
      : rt_(runtime), options_(options), p_(runtime, out, options.frameDelta), out_(out) {}

  int Run() {
    TitleScreen();
    if (!InScene(kGarageScene)) return Finish();
    Garage();
    // Read before the first race because the price is part of the cash target of the loop below; a
    // track that is open already gives 0 and leaves just the colour to save for.
    const int levelCost = LookAtNextLevel();
    // Enough for the cheapest paint on sale and the next track, whatever is owned already.
    int races = 0;
    RaceLevel(0);
    ++races;
    // Example: a colour at 300 and a track at 1000 make a target of 1300. Starting from nothing
    // and earning 450 a race, the tour has 450, 900, then 1350 and stops after three races.
    // Running into maxRaces ends the saving but does not count as a failure here.
    while (Cash() < CheapestWanted(levelCost) && races < options_.maxRaces && p_.Ok()) {
      p_.Step("Not enough XP yet for a colour and the next track (" + std::to_string(Cash()) + " XP): racing again");
      p_.Tap(Path(kFinish, "RestartButton"));
      DriveLapRace();
      ++races;
    }
    if (!p_.Ok()) return Finish();
    p_.Step("Finish screen: GARAGE");
    p_.Tap(Path(kFinish, "GarageButton"));
    p_.Frames(2);
    p_.Expect(InScene(kGarageScene), "GARAGE returns to the garage");
    BuyColour();
    RaceLevel(1);
    p_.Tap(Path(kFinish, "GarageButton"));
    p_.Frames(2);
    OwnRace();
    return Finish();
  }

 private:
  bool InScene(const char* name) const { return rt_.ActiveScene().Name() == name; }

  void TitleScreen() {
    p_.Step("Title screen");
    p_.Frames(2);
    p_.PrintTexts();
    p_.Step("Title: PLAY");
    p_.Tap("Canvas/PlayButton");
    p_.Frames(2);
    p_.Expect(InScene(kGarageScene), "PLAY opens the garage");
  }

  void Garage() {
    p_.Step("Garage");
    p_.Frames(2);
    // Taken once the garage has run its frames, so the XP a new player is seeded with counts as
    // starting cash and not as earnings.
    startCash_ = Cash();
    out_ << "  XP label: " << p_.TextAt(Path(kStore, "XP")) << "\n";
    p_.Expect(rt_.GetStore().HasKey(game::keys::Cash.name), "the costume menu seeds a new player's XP");
    // A look at the next character, then back to the first, which every player owns.
    p_.Tap(Path(kStore, "NextCharacter"));
    out_ << "  next character: " << ShownCharacter() << ", " << p_.TextAt(Path(kStore, "CharacterPrice")) << "\n";
    p_.Tap(Path(kStore, "PreviousCharacter"));
    character_ = game::progress::Get(game::keys::CharacterSelected);
    out_ << "  chosen character: " << character_ << "\n";
    p_.Expect(!character_.empty() && character_ == ShownCharacter(), "the character shown is the one stored");
  }

  // The first active child of the list is taken as the one on display. Without a list or an active
  // child the name is empty, which makes the comparison in Garage() fail.
  std::string ShownCharacter() const {
    SceneObject* list = p_.Find(Path(kStore, "Characters"));
    if (!list) return "";
    for (engine::Transform* c : list->GetTransform().Children())
      if (c->GetSceneObject().ActiveSelf()) return c->GetSceneObject().Name();
    return "";
  }

  // RACE, then the next track's price as the level select shows it; back to the first.
  int LookAtNextLevel() {
    p_.Step("Garage: RACE");
    p_.Tap("Canvas/MenuBar/RaceButton");
    p_.PrintTexts();
    // Starts from a known track, so that the one tap on Next that follows lands on the second,
    // whichever track the screen opened on.
    ShowLevel(0);
    p_.Tap(Path(kLevels, "Next"));
    const std::string name = p_.TextAt(Path(kLevels, "LevelName"));
    // One button both buys and plays, and its label tells which it will do.
    const bool locked = p_.TextAt(Path(kLevels, "BuyButton/Label")) == "BUY";
    const int cost = locked ? NumberIn(p_.TextAt(Path(kLevels, "Lock/Cost"))) : 0;
    out_ << "  next track: " << name << (locked ? ", locked, " + game::XpText(cost) : ", open") << "\n";
    p_.Tap(Path(kLevels, "CloseButton"));
    // NumberIn() gives -1 for a label without digits; the clamp keeps that from lowering the cash
    // target.
    return std::max(cost, 0);
  }

  // Steps the level select to `index` with the Previous and Next buttons.
  void ShowLevel(int index) {
    // The bound of 16 taps ends the search when the menu cannot reach `index`. Without a menu
    // Shown() is -1, which counts as too low and taps Next.
    for (int i = 0; i < 16 && Shown() != index; ++i) p_.Tap(Path(kLevels, Shown() < index ? "Next" : "Previous"));
  }
  int Shown() const {
    SceneObject* root = p_.Find("Canvas/LevelSelect");
    auto* menu = root ? root->GetComponent<game::LevelSelectMenu>() : nullptr;
    return menu ? menu->current : -1;
  }

  // An object under a switched-off parent counts as off screen even if it is active itself.
  bool OnScreen(const std::string& path) const {
    SceneObject* o = p_.Find(path);
    return o && o->ActiveInHierarchy();
  }
  // The cheapest colour still locked on the chosen car, on any page of the shop; 0 when
  // every colour is owned.
  int CheapestLockedColour(std::string* swatch) const {
    int best = std::numeric_limits<int>::max();
    SceneObject* grid = p_.Find(kColors);
    if (!grid) return 0;
    for (engine::Transform* cell : grid->GetTransform().Children()) {
      engine::Transform* lock = cell->Find("Swatch/Locked");
      // Asks for the lock's own flag and not its state in the hierarchy, which is what lets
      // colours on hidden pages count.
      if (!lock || !lock->GetSceneObject().ActiveSelf()) continue;
      auto* cost = cell->Find("Cost") ? cell->Find("Cost")->GetSceneObject().GetComponent<engine::Text>() : nullptr;
      const int n = cost ? NumberIn(cost->text) : -1;
      // Skips labels without a readable price (-1) and prices of 0. The strict comparison keeps
      // the first of several equally cheap colours.
      if (n > 0 && n < best) {
        best = n;
        if (swatch) *swatch = Path(kColors, cell->GetSceneObject().Name() + "/Swatch");
      }
    }
    return best == std::numeric_limits<int>::max() ? 0 : best;
  }
  // The colour's price is filled in by RaceLevel(0), so this is meaningful only after that first
  // race.
  int CheapestWanted(int levelCost) const { return colourCost_ + levelCost; }

  void RaceLevel(int index) {
    p_.Step(index == 0 ? "Level select: the first track" : "Level select: the next track");
    if (!InScene(kGarageScene)) return;
    // The shop belongs to the garage, so its price has to be read before PLAY loads the track's
    // scene.
    if (index == 0) colourCost_ = CheapestLockedColour(nullptr);
    p_.Tap("Canvas/MenuBar/RaceButton");
    ShowLevel(index);
    if (p_.TextAt(Path(kLevels, "BuyButton/Label")) == "BUY") {
      const int before = Cash();
      p_.Tap(Path(kLevels, "BuyButton"));
      p_.PrintTexts();
      spent_ += before - Cash();
      p_.Expect(p_.TextAt(Path(kLevels, "BuyButton/Label")) == "PLAY", "the track is bought");
      // If the purchase was refused, the button still buys, and the tap meant to start the race
      // would be another attempt to pay.
      if (!p_.Ok()) return;
      out_ << "  bought " << p_.TextAt(Path(kLevels, "LevelName")) << " for " << before - Cash() << " XP\n";
    }
    // Taps the count down and never up: 3 laps shown with 1 wanted takes two taps, while a count
    // already at or below the option stays.
    for (int i = 0; i < 8 && NumberIn(p_.TextAt(Path(kLevels, "Laps/LapsNumber"))) > options_.laps; ++i)
      p_.Tap(Path(kLevels, "Laps/LapsLeft"));
    out_ << "  " << p_.TextAt(Path(kLevels, "LevelName")) << ", " << p_.TextAt(Path(kLevels, "Laps/LapsNumber"))
         << " lap(s): PLAY\n";
    p_.Tap(Path(kLevels, "BuyButton"));
    p_.Frames(2);
    p_.Expect(rt_.ActiveScene().Name() != kGarageScene, "PLAY loads the track's scene");
    DriveLapRace();
  }

  void DriveLapRace() {
    const int before = Cash();
    p_.Frames(2);
    out_ << "  racing " << rt_.ActiveScene().Name() << " (the bot steers through the input axes)\n";
    const bool revealed = p_.RunUntil(
        [] {
          // Polled while the race runs; a missing manager just means not yet. Being finished is
          // not enough: the list of position animators must also have emptied before the screen
          // counts as shown.
          auto* laps = game::LapsManager::instance.Get();
          return laps && laps->finished && laps->positionsAnimators.empty();
        },
        900.0f);
    p_.Expect(revealed, "the race reaches its finish screen");
    p_.Step("Finish screen");
    PrintTextsUnder(kFinish);
    earned_ += Cash() - before;
    ++lapRaces_;
    out_ << "  balance now " << Cash() << " XP\n";
  }

  void BuyColour() {
    p_.Step("Paint shop: the cheapest colour on sale");
    std::string swatch;
    // Searched again instead of reusing colourCost_, because the tap also needs the path of the
    // swatch.
    const int cost = CheapestLockedColour(&swatch);
    if (cost == 0) {
      out_ << "  every colour of " << character_ << " is owned already\n";
      return;
    }
    // The shop shows a page of its colours at a time: turned until the swatch is on it.
    for (int page = 0; page < 64 && !OnScreen(swatch); ++page) p_.Tap(Path(kPaintPanel, "NextPage"));
    const int before = Cash();
    p_.Tap(swatch);
    p_.Frames(2);
    out_ << "  alert: " << p_.TextAt("Canvas/ShopAlert/Banner/Message") << "\n";
    spent_ += before - Cash();
    // Checks the label against the real change in cash: with 1350 before and 300 on the label,
    // 1050 must remain.
    p_.Expect(Cash() == before - cost, "the colour costs what its label said");
    out_ << "  bought a colour for " << before - Cash() << " XP; balance " << Cash() << " XP\n";
  }

  void OwnRace() {
    p_.Step("Character store: PLAY, the race of the game's own cars");
    p_.Expect(InScene(kGarageScene), "back in the garage");
    p_.Tap(Path(kStore, "PlayButton"));
    p_.Frames(2);
    p_.Expect(InScene(game::scenes::kRaceTrack), "PLAY loads the race of the game's own cars");
    // Without the race scene there is no final menu to wait for, so the step ends here.
    if (!InScene(game::scenes::kRaceTrack)) return;
    const bool over = p_.RunUntil(
        [this] {
          SceneObject* menu = p_.Find(kFinalMenu);
          return menu && menu->ActiveInHierarchy();
        },
        900.0f);
    p_.Expect(over, "the race of the game's own cars ends with its final menu");
    p_.Step("Final menu");
    PrintTextsUnder(kFinalMenu);
    // Copied into a string now, because the tap on Garage leaves the scene that owns the label.
    finalSentence_ = p_.TextAt(std::string(kFinalMenu) + "/Final Place");
    p_.Tap(Path(kFinalMenu, "Garage"));
    p_.Frames(2);
    p_.Expect(InScene(kGarageScene), "the final menu's Garage returns to the garage");
  }

  void PrintTextsUnder(const char* path) {
    SceneObject* root = p_.Find(path);
    out_ << "  shows:";
    if (root)
      for (engine::Text* t : root->GetComponentsInChildren<engine::Text>())
        if (!t->text.empty()) out_ << " [" << t->text << "]";
    out_ << "\n";
  }

  // Run() leaves through here on each of its paths, so the store is flushed and the totals are
  // printed even after a failed step. Gives 0 or 1; the 2 for an unusable store comes from
  // RunGameTour().
  int Finish() {
    rt_.GetStore().Flush();
    p_.Step("Summary");
    out_ << "  character " << character_ << ", " << lapRaces_ << " lap race(s), earned " << earned_ << " XP, spent "
         << spent_ << " XP\n";
    if (!finalSentence_.empty()) out_ << "  race of the game's own cars: " << finalSentence_ << "\n";
    out_ << "  XP: " << startCash_ << " at the start, " << Cash() << " now"
         << (rt_.GetStore().IsPersistent() ? "" : " (not saved)") << "\n";
    out_ << "  screens:";
    for (const std::string& s : p_.Scenes()) out_ << " " << s;
    out_ << "\n" << (p_.Ok() ? "tour: ok" : "tour: FAILED") << "\n";
    return p_.Ok() ? 0 : 1;
  }

  engine::Runtime& rt_;
  const TourOptions& options_;
  ScreenPlayer p_;
  std::ostream& out_;
  std::string character_;
  std::string finalSentence_;
  int colourCost_ = 0;
  int startCash_ = 0;
  int earned_ = 0;
  int spent_ = 0;
  int lapRaces_ = 0;
};

}  // namespace

int RunGameTour(const TourOptions& options, std::ostream& out, std::string& error) {
  auto store = OpenProgressStore(options.storePath, error);
  if (!store) return 2;
  // The runtime takes ownership of the store; from here on it is reached through GetStore().
  engine::Runtime runtime(std::move(store));
  PrepareGame(runtime);
  AddGameScenes(runtime);
  runtime.GetRandom().Seed(options.seed);
  // Kept across loads: each drives whichever kind of car the race has.
  SceneObject& driver = runtime.PersistentScene().CreateObject("Bot");
  // A tour shows the game off: its bot drifts every corner that suits it.
  driver.AddComponent<RaceBot>().DrawDriver(options.seed, std::nullopt, BotStyle::Drift);
  driver.AddComponent<OwnRaceBot>();
  // Needs the scenes registered above. The tour's first step expects the title screen, so that
  // scene has to stay at index 0.
  runtime.LoadScene(0);
  return Tour(runtime, options, out).Run();
}

}  // namespace content
