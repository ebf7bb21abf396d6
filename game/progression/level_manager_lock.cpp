#include "game/progression/level_manager_lock.h"

#include "engine/ui/button.h"
#include "game/state/progress_keys.h"

namespace game {

void LevelManagerLock::OnFirstFrame() {
  levelPassed = progress::Get(keys::LevelPassed);
  // Out of range (negative, or more than the grid holds) opens only the first.
  const int open = levelPassed >= 1 && levelPassed <= kButtons ? levelPassed : 1;
  for (int i = 0; i < kButtons; ++i)
    if (L[static_cast<size_t>(i)]) L[static_cast<size_t>(i)]->interactable = i < open;
}

}  // namespace game
