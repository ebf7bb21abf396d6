#pragma once

namespace game {

// The shops' XP label refresh after a purchase: the first costume menu found in
// the scene, if there is one, runs SetCash().
void RefreshXpLabel();

}  // namespace game
