/*
 * Runs the three costume slots of a character through one set of functions. SlotOf() bundles
 * references to a slot's list, index, button and label, so LoadSlot(), ChangeSlot(), CheckSlot()
 * and SaveSlot() write straight into the component's own fields. Creation prices the parts,
 * restores the saved picks and, on a menu with browse buttons, wires the clicks. Browsing and
 * buying both end in CheckSlot(), which saves an owned part as the pick or offers an unowned one
 * for its price. Picks, purchases and the XP balance live in the progress store, the first two
 * under PlayerName.
 */
#include "game/progression/r_menu_costume.h"

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/runtime.h"
#include "engine/ui/widget_setters.h"
#include "game/progression/r_store_item.h"
#include "game/progression/store_browse.h"
#include "game/state/progress_keys.h"
#include "game/state/scene_names.h"
#include "game/state/xp_text.h"

namespace game {

namespace {

template <class Fn>
void Wire(const engine::Handle<engine::Button>& button, r_MenuCostume& menu, Fn fn) {
  if (!button) return;
  // The listener holds a handle, not a reference, so a click that comes after the menu is
  // destroyed does nothing.
  button->onClick.AddListener([m = engine::Handle<r_MenuCostume>(menu), fn] {
    if (m) fn(*m);
  });
}

}  // namespace

// With no flag set the legs slot is the result, which is why the last flag is not read.
r_MenuCostume::Slot r_MenuCostume::SlotOf(bool head, bool body, bool /*legs*/) {
  if (head) return {HeadParts, HeadIndex, HeadPrices, buyHead, txtHead, keys::kHeadSlot};
  if (body) return {BodyParts, BodyIndex, BodyPrices, buyBody, txtBody, keys::kBodySlot};
  return {LegParts, LegIndex, LegPrices, buyLegs, txtLegs, keys::kLegsSlot};
}

void r_MenuCostume::OnCreate() {
  const bool flags[3][3] = {{true, false, false}, {false, true, false}, {false, false, true}};
  for (const auto& f : flags) {
    Slot slot = SlotOf(f[0], f[1], f[2]);
    // slot.parts refers to the component's own list, so this replaces whatever the list held
    // before.
    slot.parts = GetParts(f[0], f[1], f[2]);
    // The first part of a slot is free: at price 0 IsUnlocked() is true without any purchase
    // record, so a slot with parts has one to fall back on.
    for (size_t i = 0; i < slot.parts.size(); ++i)
      slot.parts[i]->GetSceneObject().AddComponent<r_StoreItem>().CustomAwake(i == 0 ? 0 : slot.price);
  }
  // Loaded ahead of the button test, so a character without browse buttons still wears its saved
  // parts.
  LoadSelected();
  if (!ChangeHeadRight) return;
  Wire(ChangeHeadRight, *this, [](r_MenuCostume& m) { m.ChangeHead(true); });
  Wire(ChangeHeadLeft, *this, [](r_MenuCostume& m) { m.ChangeHead(false); });
  Wire(ChangeBodyRight, *this, [](r_MenuCostume& m) { m.ChangeBody(true); });
  Wire(ChangeBodyLeft, *this, [](r_MenuCostume& m) { m.ChangeBody(false); });
  Wire(ChangeLegsRight, *this, [](r_MenuCostume& m) { m.ChangeLegs(true); });
  Wire(ChangeLegsLeft, *this, [](r_MenuCostume& m) { m.ChangeLegs(false); });
  DisableUI(GetRuntime().ActiveScene().Name() == scenes::kCharacterSelection);
  Wire(buyHead, *this, [](r_MenuCostume& m) { m.PurchaseItem(true, false, false); });
  Wire(buyBody, *this, [](r_MenuCostume& m) { m.PurchaseItem(false, true, false); });
  Wire(buyLegs, *this, [](r_MenuCostume& m) { m.PurchaseItem(false, false, true); });
  // The checks need the indices that LoadSelected() restored; they set the buy button and price
  // label for the parts now shown.
  CheckUnlocked(true, false, false);
  CheckUnlocked(false, true, false);
  CheckUnlocked(false, false, true);
}

void r_MenuCostume::OnFirstFrame() {
  if (txtRewardAmount) SetCash();
  LoadSelected();
}

// The test is for the key and not for the amount, so a stored balance of 0 is not topped up.
void r_MenuCostume::SetCash() {
  // A new player's balance starts here.
  if (!progress::Store().HasKey(keys::Cash.name)) progress::Set(keys::Cash, m_DefaultCash);
  if (txtRewardAmount) txtRewardAmount->text = XpText(GetCash());
}

// The old part is hidden before the index changes, as only the part at the current index is ever
// switched off. A stored 7 with 3 parts shows part 0 but returns 7, which the log line in
// LoadSelected() prints as (0/7). An empty list skips CheckedIndex() and its error line.
int r_MenuCostume::LoadSlot(const Slot& slot) {
  store_browse::SetShown(slot.parts, slot.index, false);
  const std::string key = keys::CostumePart(PlayerName, slot.suffix);
  const int stored = progress::Store().GetInt(key, 0);
  slot.index = slot.parts.empty() ? 0 : store_browse::CheckedIndex(stored, static_cast<int>(slot.parts.size()), key);
  store_browse::SetShown(slot.parts, slot.index, true);
  return stored;
}

void r_MenuCostume::LoadSelected() {
  const int storedHead = LoadSlot(SlotOf(true, false, false));
  LoadSlot(SlotOf(false, true, false));
  engine::Log::Info("OUTPUT LOAD " + PlayerName + " : (" + std::to_string(HeadIndex) + "/" +
                    std::to_string(storedHead) + ")");
  LoadSlot(SlotOf(false, false, true));
  if (txtRewardAmount) SetCash();
}

void r_MenuCostume::ChangeSlot(const Slot& slot, bool right) {
  if (slot.parts.empty()) return;
  store_browse::SetShown(slot.parts, slot.index, false);
  slot.index = store_browse::Step(slot.index, static_cast<int>(slot.parts.size()), right);
  store_browse::SetShown(slot.parts, slot.index, true);
  CheckSlot(slot);
}

void r_MenuCostume::ChangeHead(bool right) { ChangeSlot(SlotOf(true, false, false), right); }
void r_MenuCostume::ChangeBody(bool right) { ChangeSlot(SlotOf(false, true, false), right); }
void r_MenuCostume::ChangeLegs(bool right) { ChangeSlot(SlotOf(false, false, true), right); }

void r_MenuCostume::CheckSlot(const Slot& slot) {
  if (txtRewardAmount) SetCash();
  if (slot.index < 0 || slot.index >= static_cast<int>(slot.parts.size())) return;
  engine::Transform* part = slot.parts[slot.index].Get();
  r_StoreItem* item = part ? part->GetSceneObject().GetComponent<r_StoreItem>() : nullptr;
  if (!item) {
    slot.parts.erase(slot.parts.begin() + slot.index);
    return;
  }
  const bool owned = item->IsUnlocked(PlayerName);
  engine::Show(slot.buy, !owned);
  engine::Show(slot.txt, !owned);
  // Showing an owned part selects it at once. An unowned one is only a preview: the saved key
  // keeps the last owned pick, and the next load returns to it.
  if (owned) {
    SaveSlot(slot);
  } else if (slot.txt) {
    slot.txt->text = "Unlock For :XP " + std::to_string(item->ItemPrice);
  }
}

void r_MenuCostume::CheckUnlocked(bool head, bool body, bool legs) { CheckSlot(SlotOf(head, body, legs)); }

void r_MenuCostume::SaveSlot(const Slot& slot) { progress::Store().SetInt(keys::CostumePart(PlayerName, slot.suffix), slot.index); }

// Unlike in SlotOf(), the flags are independent here: each true one saves its slot.
void r_MenuCostume::SaveSelected(bool head, bool body, bool legs) {
  if (head) SaveSlot(SlotOf(true, false, false));
  if (body) SaveSlot(SlotOf(false, true, false));
  if (legs) SaveSlot(SlotOf(false, false, true));
}

// Saved indices count positions in this filtered list. Of three children where the second has no
// renderer, the third is part 1, so adding, removing or reordering drawn children shifts what a
// saved pick means.
std::vector<engine::Handle<engine::Transform>> r_MenuCostume::GetParts(bool head, bool body, bool /*legs*/) const {
  const engine::Handle<engine::Transform>& parent = head ? HeadParent : body ? BodyParent : LegsParent;
  std::vector<engine::Handle<engine::Transform>> parts = store_browse::Children(parent.Get());
  // Only children that are drawn count as parts.
  std::erase_if(parts, [](const engine::Handle<engine::Transform>& t) {
    return !t->GetSceneObject().GetComponent<engine::Renderer>();
  });
  return parts;
}

// The canvas becomes active when the flag is true; OnCreate() passes true just for the character
// selection scene.
void r_MenuCostume::DisableUI(bool enabled) {
  if (Canvas) Canvas->SetActive(enabled);
}

int r_MenuCostume::GetCash() const { return progress::Get(keys::Cash); }

void r_MenuCostume::PurchaseItem(bool head, bool body, bool legs) {
  if (txtRewardAmount) txtRewardAmount->text = XpText(GetCash());
  Slot slot = SlotOf(head, body, legs);
  if (slot.index < 0 || slot.index >= static_cast<int>(slot.parts.size()) || !slot.parts[slot.index]) return;
  r_StoreItem* item = slot.parts[slot.index]->GetSceneObject().GetComponent<r_StoreItem>();
  if (item && item->Purchase(GetCash(), PlayerName)) {
    SaveSlot(slot);
    // Hides the buy button and price of the part now owned, and refreshes the XP label after the
    // spending.
    CheckSlot(slot);
    StartRoutine("TriggerPopupText", TriggerPopupText("You Have Successfully Purchased!"));
  } else {
    StartRoutine("TriggerPopupText", TriggerPopupText("You Dont Have Enough Money"));
  }
}

// The text is taken by value because the routine outlives the caller's string while it waits. The
// popup is tested again after the wait, since it may be gone by then.
engine::Routine r_MenuCostume::TriggerPopupText(std::string text) {
  if (popupBuy) popupBuy->SetActive(true);
  if (txtPopupBuy) txtPopupBuy->text = text;
  co_await engine::WaitSeconds{kPopupSeconds};
  if (popupBuy) popupBuy->SetActive(false);
}

}  // namespace game
