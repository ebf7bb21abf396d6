#pragma once
#include <cstdint>

#include "engine/scene/component.h"

namespace game {

// Marks the control that goes back on its screen: a panel's BACK, EXIT or CLOSE, the
// pause button in a race, the title's QUIT. The one shown last is on top.
class BackTarget : public engine::Component {
 public:
  void OnEnable() override;
  std::uint64_t shownOrder = 0;
};

// Escape, or a gamepad's B or Start (Input's button "Cancel"): presses the back
// control on top, so a race pauses (and resumes), a panel closes, a screen goes back
// and the title quits. Kept on a persistent object by the windowed game.
class BackKey : public engine::Component {
 public:
  void OnFrame() override;
  // Presses the topmost back control; false when the screen has none.
  static bool GoBack(engine::Runtime& runtime);
};

}  // namespace game
