/*
 * Copies the inverse of the button's interactable flag to the padlock every frame, touching the
 * padlock only on a mismatch.
 */
#include "game/menus/locked_look.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/selectable.h"

namespace game {

void LockedLook::OnFrame() {
  const engine::Selectable* b = button.Get();
  engine::SceneObject* icon = padlock.Get();
  if (!b || !icon) return;
  const bool locked = !b->interactable;
  if (icon->ActiveSelf() != locked) icon->SetActive(locked);
}

}  // namespace game
