#include "game/progression/r_store_item.h"

#include "engine/scene/scene_object.h"
#include "engine/store/store.h"
#include "game/state/progress_keys.h"

namespace game {

void r_StoreItem::CustomAwake(int itemPrice) {
  ItemName = GetSceneObject().Name();
  ItemPrice = itemPrice;
}

std::string r_StoreItem::GetKey(std::string_view playerName) const { return keys::ItemPurchased(playerName, ItemName); }

bool r_StoreItem::IsUnlocked(std::string_view playerName) const {
  if (ItemPrice == 0) return true;
  const std::string key = GetKey(playerName);
  return progress::Store().HasKey(key) && progress::Store().GetInt(key, 0) == 1;
}

bool r_StoreItem::Purchase(int currentCash, std::string_view playerName) {
  if (currentCash < ItemPrice) return false;
  // The stored balance is what pays (another copy of the game may have spent it, or
  // bought this very item, since it was read).
  return progress::Buy(GetKey(playerName), ItemPrice) != engine::Store::Purchase::CannotAfford;
}

}  // namespace game
