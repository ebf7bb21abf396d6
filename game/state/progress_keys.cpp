/*
 * Builds the store's composed key names and makes purchases paid from the Cash key. These
 * spellings are what saved entries are found by, so changing one leaves existing saves unread.
 */
#include "game/state/progress_keys.h"

namespace game::keys {

namespace {
std::string Join(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size());
  s.append(a).append(b).append(c);
  return s;
}
}  // namespace

std::string LevelBought(std::string_view name) { return Join("Level", name); }
std::string BestScore(std::string_view name) { return Join("BestScore", name); }
// The id follows the name directly: car "A" with id 3 gives "ColorA3".
std::string ColorBought(std::string_view car, int id) { return Join("Color", car, std::to_string(id)); }
std::string EquippedColor(std::string_view car) { return Join("Equip", car); }
std::string CostumePart(std::string_view player, std::string_view slot) { return Join("Character_", player, slot); }
std::string ItemPurchased(std::string_view owner, std::string_view item) {
  // The inner string is a temporary that lives until the outer Join has copied it. Owner "A" and
  // item "B" give "A_Item_B_Purchased".
  return Join(owner, "_Item_", Join(item, "_Purchased"));
}
std::string SelectedAttachment(std::string_view weapon) { return Join(weapon, "_SelectedAttachment"); }
std::string CurrentTexture(std::string_view weapon) { return Join(weapon, "_currentTexture"); }

}  // namespace game::keys

namespace game::progress {

engine::Store::Purchase Buy(const std::string& ownedKey, int price) { return Store().Buy(ownedKey, keys::Cash.name, price); }

}  // namespace game::progress
