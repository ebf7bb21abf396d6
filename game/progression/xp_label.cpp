/*
 * Redraws the XP balance through the costume menu, searched for afresh on each call.
 */
#include "game/progression/xp_label.h"

#include "engine/scene/runtime.h"
#include "game/progression/r_menu_costume.h"

namespace game {

void RefreshXpLabel() {
  if (auto* menu = engine::Runtime::Current().FindObjectOfType<r_MenuCostume>()) menu->SetCash();
}

}  // namespace game
