#include "game/progression/xp_label.h"

namespace game {

// The costume menu that owns the XP label is not in the game yet; until it is, no
// scene holds one and there is nothing to refresh.
void RefreshXpLabel() {}

}  // namespace game
