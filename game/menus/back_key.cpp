/*
 * Turns a press of Cancel into a press of the usable BackTarget that was enabled last, ranked by
 * the numbers OnEnable hands out.
 */
#include "game/menus/back_key.h"

#include <vector>

#include "engine/input/input.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace game {

namespace {
std::uint64_t shownCount = 0;
}  // namespace

// The counter is shared by all targets, so enabling one again moves it to the top.
void BackTarget::OnEnable() { shownOrder = ++shownCount; }

void BackKey::OnFrame() {
  if (GetRuntime().Service<engine::Input>().GetButtonDown("Cancel")) GoBack(GetRuntime());
}

bool BackKey::GoBack(engine::Runtime& runtime) {
  std::vector<BackTarget*> targets;
  if (runtime.HasActiveScene()) runtime.ActiveScene().FindObjectsOfType(targets);
  runtime.PersistentScene().FindObjectsOfType(targets);
  BackTarget* top = nullptr;
  for (BackTarget* t : targets) {
    auto* button = t->GetSceneObject().GetComponent<engine::Button>();
    auto* toggle = t->GetSceneObject().GetComponent<engine::Toggle>();
    const bool usable = (button && button->IsInteractable()) || (toggle && toggle->IsInteractable());
    // Controls that cannot be pressed are passed over, so the next one below gets the press.
    if (usable && (!top || t->shownOrder > top->shownOrder)) top = t;
  }
  if (!top) return false;
  if (auto* button = top->GetSceneObject().GetComponent<engine::Button>()) return button->Click();
  // A target is chosen only if it has a button or a toggle, so without a button this is not null.
  auto* toggle = top->GetSceneObject().GetComponent<engine::Toggle>();
  toggle->SetIsOn(!toggle->IsOn());
  return true;
}

}  // namespace game
