/*
 * Shows one catalogue entry at a time, chosen by current, and redraws it from the store after each
 * step or purchase try. The arrows move current, the lap buttons change laps, and the buy button
 * either unlocks the shown level or stores the choice and loads its scene. OnCreate must run
 * first, since it fills levels and brings current into range; the arrows then keep it there by
 * being switched off at either end of the catalogue.
 */
#include "game/progression/level_select_menu.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_setters.h"
#include "game/progression/color_shop.h"
#include "game/progression/shop_alert.h"
#include "game/progression/xp_label.h"
#include "game/state/progress_keys.h"
#include "game/state/xp_text.h"

namespace game {

namespace {

void Sound(void (ColorShop::*play)()) {
  if (ColorShop* shop = ColorShop::instance.Get()) (shop->*play)();
}

}  // namespace

void LevelSelectMenu::OnCreate() {
  levels = LevelSO::LoadCatalogue();
  const int count = static_cast<int>(levels.size());
  current = progress::Get(keys::LastLevel);
  // Levels may have been removed since the index was stored.
  if (current < 0 || current >= count) {
    engine::Log::Error("Stored LastLevel " + std::to_string(current) + " is outside the level catalogue of " +
                       std::to_string(count) + " levels, showing level 0");
    current = 0;
  }
  // With 3 levels and current 2, left is on and right is off. An empty catalogue leaves current at
  // 0 and both off.
  SetInteractable(leftBtn, current > 0);
  SetInteractable(rightBtn, current + 1 < count);
  UpdateUI();
}

void LevelSelectMenu::UpdateUI() {
  SetText(xpTxt, XpText(progress::Get(keys::Cash)));
  if (levels.empty()) return;
  const LevelSO& level = *levels[static_cast<size_t>(current)];
  if (largerImage) largerImage->sprite = level.largerImage;
  if (smallerImage) smallerImage->sprite = level.smallerImage;
  SetText(levelName, level.uniqueLevelName);
  SetText(pathLength, level.pathLength);
  engine::Store& store = progress::Store();
  const std::string best = keys::BestScore(level.uniqueLevelName);
  SetText(bestScore, store.HasKey(best) ? std::to_string(store.GetInt(best, 0)) + " PTS" : "N/A");
  // Each redraw puts the lap count back to the level's default, so a count picked with AddLaps
  // lasts only until the next step, purchase try or LoadMenu.
  laps = level.defLapsCount;
  SetText(lapsNumber, std::to_string(laps));
  SetLapButtons();
  const bool locked = store.GetInt(keys::LevelBought(level.uniqueLevelName), 0) != 1 && current != 0;
  SetText(buyBtnTxt, locked ? "BUY" : "PLAY");
  if (locked) SetText(costTxt, XpText(level.cost));
  Show(lockGO, locked);
  Show(lapsHolder, !locked);
}

void LevelSelectMenu::SetLapButtons() {
  // AddLaps does not clamp, so switching off the button at each end is what holds laps within 1 to
  // 6. This relies on steps of one, as a larger step could jump past the tested value.
  SetInteractable(lapsLeftBtn, laps != LevelSO::kMinLaps);
  SetInteractable(lapsRightBtn, laps != LevelSO::kMaxLaps);
}

void LevelSelectMenu::AddLaps(int l) {
  Sound(&ColorShop::ClickSound);
  laps += l;
  SetLapButtons();
  SetText(lapsNumber, std::to_string(laps));
}

void LevelSelectMenu::Reshow() {
  // Hidden and shown again at once, so the panel's widgets start afresh.
  Show(holder, false);
  Show(holder, true);
}

void LevelSelectMenu::OnRightButton() {
  Sound(&ColorShop::ClickSound);
  Reshow();
  current += 1;
  if (IsLastIndex()) SetInteractable(rightBtn, false);
  // Left is off only at index 0, so arriving at 1 is the one time a right step has to switch it
  // on.
  if (current == 1) SetInteractable(leftBtn, true);
  UpdateUI();
}

void LevelSelectMenu::OnLeftButton() {
  Sound(&ColorShop::ClickSound);
  Reshow();
  current -= 1;
  if (current == 0) SetInteractable(leftBtn, false);
  if (!IsLastIndex()) SetInteractable(rightBtn, true);
  UpdateUI();
}

void LevelSelectMenu::LoadMenu() {
  UpdateUI();
  Sound(&ColorShop::ClickSound);
  Show(holder, true);
  for (const auto& o : toDisable) Show(o, false);
}

void LevelSelectMenu::CloseMenu() {
  Sound(&ColorShop::ClickSound);
  Show(holder, false);
  for (const auto& o : toDisable) Show(o, true);
}

void LevelSelectMenu::OnBuyButton() {
  if (levels.empty()) return;
  const LevelSO& level = *levels[static_cast<size_t>(current)];
  engine::Store& store = progress::Store();
  const std::string bought = keys::LevelBought(level.uniqueLevelName);
  // A purchase try ends at the return below, so racing a level just bought takes a second press.
  if (current != 0 && store.GetInt(bought, 0) == 0) {
    // Another copy of the game may have bought it meanwhile: then it is owned and costs nothing.
    const bool paid = progress::Get(keys::Cash) >= level.cost &&
                      progress::Buy(bought, level.cost) != engine::Store::Purchase::CannotAfford;
    if (paid) {
      Sound(&ColorShop::BuySound);
      ShopAlert::Alert("Level unlocked");
    } else {
      Sound(&ColorShop::CantSound);
      ShopAlert::Alert("Cant unlock");
    }
    UpdateUI();
    RefreshXpLabel();
    return;
  }
  // Stored before the load, because LevelManager reads the current level in the new scene's
  // OnCreate.
  progress::Set(keys::MapName, level.uniqueLevelName);
  progress::Set(keys::LapsCount, laps);
  progress::Set(keys::CurrentLevel, current);
  progress::Set(keys::LastLevel, current);
  GetRuntime().LoadScene(level.sceneName);
}

}  // namespace game
