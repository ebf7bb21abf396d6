/*
 * Sells paint colours for the selected car and applies them to its material. Buttons are filed in
 * colors by colour id, so the id is at once the index, the page order and part of the stored key.
 * OnCar takes the material of the car on show and must run before a click can repaint it. Which
 * colours are bought or equipped is read from the progress store each time, per car name, and not
 * cached here.
 */
#include "game/progression/color_shop.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/progression/car_customization.h"
#include "game/progression/color_shop_button.h"
#include "game/progression/random_color_manager.h"
#include "game/progression/shop_alert.h"
#include "game/progression/xp_label.h"
#include "game/state/progress_keys.h"

namespace game {

engine::Handle<ColorShop> ColorShop::instance;

namespace {
// Each runtime starts with no paint shop.
[[maybe_unused]] const bool kColorShopReset = engine::Runtime::ResetWithEachRuntime([] {
  ColorShop::instance.Reset();
});
}  // namespace

void ColorShop::OnCreate() {
  instance = this;
  CollectButtons();
}

void ColorShop::OnFirstFrame() { UpdateRandomColors(); }

void ColorShop::CollectButtons() {
  colors.clear();
  std::vector<ColorShopButton*> found;
  // Hidden ones too: the pages not shown are.
  GetSceneObject().GetComponentsInChildren<ColorShopButton>(found, /*includeInactive=*/true);
  buttons_ = 0;
  for (ColorShopButton* b : found) {
    // The first button found with an id keeps it; a later one with the same id is logged and left
    // out.
    if (b->col < 0 || (b->col < static_cast<int>(colors.size()) && colors[static_cast<size_t>(b->col)])) {
      engine::Log::Error("Paint shop button " + b->GetSceneObject().Name() + " has the colour id " +
                         std::to_string(b->col) + " of another button or none: not on sale");
      continue;
    }
    // Ids may have gaps: 0, 1 and 4 give a size of 5 with empty handles at 2 and 3, while buttons_
    // counts 3.
    if (b->col >= static_cast<int>(colors.size())) colors.resize(static_cast<size_t>(b->col) + 1);
    colors[static_cast<size_t>(b->col)] = *b;
    ++buttons_;
  }
  ShowPage(0);
}

// Rounds up, so one button more than a full page opens another. The minimum of 1 keeps the modulo
// in TurnPage from dividing by zero.
int ColorShop::Pages() const { return std::max(1, (buttons_ + kColorsPerPage - 1) / kColorsPerPage); }

void ColorShop::TurnPage(int by) {
  ClickSound();
  // A remainder can be negative in C++, hence the added Pages(): one back from page 0 of 3 gives
  // -1, then 2.
  ShowPage(((page_ + by) % Pages() + Pages()) % Pages());
}

void ColorShop::ShowPage(int page) {
  page_ = std::clamp(page, 0, Pages() - 1);
  // k counts only the buttons that exist, so a gap in the ids takes up no place on a page.
  int k = 0;
  for (const auto& b : colors)
    if (b) b->GetSceneObject().SetActive(k++ / kColorsPerPage == page_);
  const bool turns = Pages() > 1;
  if (previousPage) previousPage->SetActive(turns);
  if (nextPage) nextPage->SetActive(turns);
}

ColorShopButton* ColorShop::Button(int col) const {
  if (col < 0 || col >= static_cast<int>(colors.size())) return nullptr;
  return colors[static_cast<size_t>(col)].Get();
}

std::string ColorShop::currentCarName() const { return progress::Get(keys::CharacterSelected); }

int ColorShop::equipedColor() const { return progress::Store().GetInt(keys::EquippedColor(currentCarName()), 0); }

int ColorShop::ShownColor() const {
  const int e = equipedColor();
  if (Button(e)) return e;
  // Buttons may have been removed since the id was stored.
  engine::Log::Error("Stored paint colour " + std::to_string(e) + " of " + currentCarName() +
                     " is not in the paint shop, showing colour 0");
  // The store is left as it was, and colour 0 may itself have no button, so callers still check
  // what Button returns.
  return 0;
}

bool ColorShop::isBoughtColor(int col) const {
  // Colour 0 belongs to every car without a purchase; the others need a stored 1.
  return col == 0 || progress::Store().GetInt(keys::ColorBought(currentCarName(), col), 0) == 1;
}

void ColorShop::OnCar(engine::SceneObject& car, bool unlocked) {
  auto* custom = car.GetComponent<CarCustomization>();
  // A car without the component clears the old material, so later clicks cannot repaint the car
  // shown before.
  carPaint = custom ? custom->carMaterial : nullptr;
  // A locked car is shown in colour 0, whatever is stored for it.
  if (ColorShopButton* b = Button(unlocked ? ShownColor() : 0); b && carPaint) carPaint->color = b->color();
  // The colour panel is for owned cars only.
  const auto& children = GetTransform().Children();
  if (!children.empty()) children.front()->GetSceneObject().SetActive(unlocked);
  if (unlocked) UpdateUI();
}

void ColorShop::UpdateUI() {
  const int e = ShownColor();
  int k = 0, shownAt = 0;
  for (int i = 0; i < static_cast<int>(colors.size()); ++i) {
    ColorShopButton* b = Button(i);
    if (!b) continue;
    b->Init(isBoughtColor(i), i == e);
    // k is the place among existing buttons, counted as in ShowPage, so both agree on the page.
    if (i == e) shownAt = k;
    ++k;
  }
  // The car's own colour is on the page shown.
  ShowPage(shownAt / kColorsPerPage);
}

// Buys and equips in one click: a colour not yet owned is bought first and then falls through to
// the equip steps, while a failed purchase leaves the paint and the stored choice alone.
void ColorShop::OnClick(int col) {
  ColorShopButton* button = Button(col);
  if (!button) return;
  // Read before EquipColor stores the new id, since afterwards the old button could no longer be
  // found.
  const int prev = ShownColor();
  bool failed = false;
  if (!isBoughtColor(col)) {
    // A price above the cash on hand ends the test before BuyColor is called, but BuyColor can
    // still refuse by itself.
    if (button->cost > progress::Get(keys::Cash) || !BuyColor(col)) {
      ShopAlert::Alert("Cant buy");
      CantSound();
      failed = true;
    } else {
      BuySound();
    }
  } else if (col != prev) {
    EquipSound();
  }
  if (failed) {
    button->Init(isBoughtColor(col), col == equipedColor());
    return;
  }
  // The order matters when the equipped colour is clicked again: the same button is unmarked here
  // and marked by the next line.
  if (ColorShopButton* p = Button(prev)) p->Init(true, false);
  button->Init(true, true);
  EquipColor(col);
}

// Returns true for every result but CannotAfford, so OnClick goes on to equip the colour. The
// store is given key and price in one call, and only the label is refreshed here.
bool ColorShop::BuyColor(int col) {
  ColorShopButton* button = Button(col);
  if (!button) return false;
  // Another copy of the game may have bought it meanwhile: then it is owned and costs nothing.
  if (progress::Buy(keys::ColorBought(currentCarName(), col), button->cost) == engine::Store::Purchase::CannotAfford)
    return false;
  ShopAlert::Alert("Color bought");
  RefreshXpLabel();
  return true;
}

void ColorShop::EquipColor(int col) {
  ColorShopButton* button = Button(col);
  if (!button) return;
  // Without a material to paint, the choice is still stored.
  if (carPaint) carPaint->color = button->color();
  progress::Store().SetInt(keys::EquippedColor(currentCarName()), col);
}

void ColorShop::UpdateRandomColors() {
  // Covers a call made before the buttons were collected.
  if (colors.empty()) CollectButtons();
  RandomColorManager* manager = RandomColorManager::instance.Get();
  // Fills only an empty list, so colours already there are kept and a second call adds no
  // duplicates.
  if (!manager || !manager->colors.empty()) return;
  for (const auto& b : colors)
    if (b) manager->colors.push_back(b->color());
}

// All shop sounds share one source, so each call replaces the clip set before.
void ColorShop::Play(const std::shared_ptr<engine::AudioClip>& clip) {
  if (!sound || !clip) return;  // a shop given no clip for a sound stays silent
  sound->clip = clip;
  sound->Play();
}

void ColorShop::ClickSound() { Play(clickClip); }
void ColorShop::EquipSound() { Play(equipClip); }
void ColorShop::BuySound() { Play(buyClip); }
void ColorShop::CantSound() { Play(cantClip); }

}  // namespace game
