/*
 * Builds the menu on creation, or does nothing without a template.
 */
#include "game/menus/menu.h"

#include "engine/scene/runtime.h"

namespace game {

void Menu::OnCreate() {
  if (instMenuUI || !prefabMenu) return;
  instMenuUI = &GetRuntime().Instantiate(*prefabMenu);
}

}  // namespace game
