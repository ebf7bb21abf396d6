/*
 * Browses the characters under HeadParent, shows one at a time and sells the locked ones.
 * HeadIndex is the shared state: the other methods reach the shown character through Shown and its
 * costume, whose PlayerName serves both to look up ownership and as the saved selection. OnCreate
 * must fill HeadParts before LoadSelected searches it on the first frame. After a step or a
 * purchase, CheckUnlocked updates the buy widgets and saves an owned character, then ShowPaint
 * hands the car to the paint shop.
 */
#include "game/progression/r_character.h"

#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "engine/ui/widget_setters.h"
#include "game/progression/color_shop.h"
#include "game/progression/r_menu_costume.h"
#include "game/progression/r_store_item.h"
#include "game/progression/store_browse.h"
#include "game/state/progress_keys.h"
#include "game/state/scene_names.h"
#include "game/state/xp_text.h"

namespace game {

void r_Character::OnCreate() {
  HeadParts = GetParts(true);
  // The first character is priced 0 and the others share HeadPrices.
  for (size_t i = 0; i < HeadParts.size(); ++i)
    HeadParts[i]->GetSceneObject().AddComponent<r_StoreItem>().CustomAwake(i == 0 ? 0 : HeadPrices);
  engine::Handle<r_Character> self(*this);
  if (buyHead) buyHead->onClick.AddListener([self] { if (self) self->PurchaseItem(); });
  if (ChangeHeadRight) {
    ChangeHeadRight->onClick.AddListener([self] { if (self) self->ChangeHead(true); });
    if (ChangeHeadLeft) ChangeHeadLeft->onClick.AddListener([self] { if (self) self->ChangeHead(false); });
  }
}

void r_Character::OnFirstFrame() { LoadSelected(); }

std::vector<engine::Handle<engine::Transform>> r_Character::GetParts(bool head) const {
  if (!head) return {};
  return store_browse::Children(HeadParent.Get());
}

// Null for an empty list, an index outside it or an entry whose object is gone, so callers test
// the result; CostumeOf accepts that null.
engine::SceneObject* r_Character::Shown() const {
  if (HeadIndex < 0 || HeadIndex >= static_cast<int>(HeadParts.size()) || !HeadParts[HeadIndex]) return nullptr;
  return &HeadParts[HeadIndex]->GetSceneObject();
}

r_MenuCostume* r_Character::CostumeOf(const engine::SceneObject* character) {
  return character ? character->GetComponent<r_MenuCostume>() : nullptr;
}

void r_Character::LoadSelected() {
  // Hidden through the old index before it is reset, or that character could stay visible beside
  // the new one.
  store_browse::SetShown(HeadParts, HeadIndex, false);
  const std::string selected = progress::Get(keys::CharacterSelected);
  HeadIndex = 0;
  bool found = false;
  // The search runs to the end, so the last entry wins if two costumes share a name; with no match
  // index 0 stays.
  for (size_t i = 0; i < HeadParts.size(); ++i) {
    const r_MenuCostume* costume = HeadParts[i] ? CostumeOf(&HeadParts[i]->GetSceneObject()) : nullptr;
    if (costume && costume->PlayerName == selected) {
      HeadIndex = static_cast<int>(i);
      found = true;
    }
  }
  if (!found && !selected.empty())
    engine::Log::Error("Saved character [" + selected + "] is not in the store; showing the first one");
  store_browse::SetShown(HeadParts, HeadIndex, true);
  CheckUnlocked();
  ShowPaint(true);
}

void r_Character::ShowPaint(bool unlocked) {
  if (ColorShop* shop = ColorShop::instance.Get())
    if (engine::SceneObject* shown = Shown()) shop->OnCar(*shown, unlocked);
}

void r_Character::CheckUnlocked() {
  engine::SceneObject* shown = Shown();
  if (!shown) return;
  const r_StoreItem* item = shown->GetComponent<r_StoreItem>();
  const r_MenuCostume* costume = CostumeOf(shown);
  if (!item || !costume) {
    HeadParts.erase(HeadParts.begin() + HeadIndex);
    return;
  }
  const bool owned = item->IsUnlocked(costume->PlayerName);
  engine::Show(buyHead, !owned);
  engine::Show(txtHead, !owned);
  // Browsing onto an owned character selects it at once, while a locked one is only previewed and
  // the earlier selection stays saved.
  if (owned) SaveSelected();
  else if (txtHead) txtHead->text = "Unlock For XP " + std::to_string(item->ItemPrice);
}

void r_Character::SaveSelected() {
  const r_MenuCostume* costume = CostumeOf(Shown());
  if (!costume) return;
  progress::Set(keys::CharacterSelected, costume->PlayerName);
  engine::Log::Info("Saved Character Selected [" + costume->PlayerName + "]");
}

void r_Character::ChangeHead(bool right) {
  if (HeadParts.empty()) return;
  store_browse::SetShown(HeadParts, HeadIndex, false);
  HeadIndex = store_browse::Step(HeadIndex, static_cast<int>(HeadParts.size()), right);
  store_browse::SetShown(HeadParts, HeadIndex, true);
  if (r_MenuCostume* costume = CostumeOf(Shown())) costume->LoadSelected();
  CheckUnlocked();
  // Looked up again, since CheckUnlocked may have removed an entry and HeadIndex may now name
  // another one or none.
  const engine::SceneObject* shown = Shown();
  const r_StoreItem* item = shown ? shown->GetComponent<r_StoreItem>() : nullptr;
  const r_MenuCostume* costume = CostumeOf(shown);
  ShowPaint(item && costume && item->IsUnlocked(costume->PlayerName));
}

void r_Character::PurchaseItem() {
  engine::SceneObject* shown = Shown();
  r_StoreItem* item = shown ? shown->GetComponent<r_StoreItem>() : nullptr;
  const r_MenuCostume* costume = CostumeOf(shown);
  // Purchase comes last in the test, so it runs only when there is an item and a name to buy it
  // under.
  if (item && costume && item->Purchase(GetCash(), costume->PlayerName)) {
    SaveSelected();
    CheckUnlocked();
    StartRoutine("TriggerPopupText", TriggerPopupText("You have successfully purchased!"));
    RefreshFirstCostumeCash();
    ShowPaint(true);
    if (ColorShop* shop = ColorShop::instance.Get()) shop->BuySound();
  } else {
    if (ColorShop* shop = ColorShop::instance.Get()) shop->CantSound();
    StartRoutine("TriggerPopupText", TriggerPopupText("You dont have enough XP"));
    RefreshFirstCostumeCash();
  }
}

void r_Character::RefreshFirstCostumeCash() {
  if (HeadParts.empty() || !HeadParts[0]) return;
  if (r_MenuCostume* first = CostumeOf(&HeadParts[0]->GetSceneObject())) first->SetCash();
}

// The text is taken by value because a coroutine keeps its own copy of such a parameter, while a
// reference to the caller's temporary could dangle once the call returns.
engine::Routine r_Character::TriggerPopupText(std::string text) {
  if (popupBuy) popupBuy->SetActive(true);
  if (txtPopupBuy) txtPopupBuy->text = text;
  co_await engine::WaitSeconds{kPopupSeconds};
  if (popupBuy) popupBuy->SetActive(false);
}

void r_Character::SetCash() {
  // Tests for the key, not for a zero balance, so a player who has spent everything is not given
  // the default again.
  if (!progress::Store().HasKey(keys::Cash.name))
    if (const r_MenuCostume* costume = CostumeOf(Shown())) progress::Set(keys::Cash, costume->m_DefaultCash);
  if (txtRewardAmount) txtRewardAmount->text = XpText(GetCash());
}

int r_Character::GetCash() const { return progress::Get(keys::Cash); }

void r_Character::PlayButton() { GetRuntime().LoadScene(scenes::kRaceTrack); }

}  // namespace game
