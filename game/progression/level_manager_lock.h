#pragma once
#include <array>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Button;
}

namespace game {

// The level unlock grid: on its first frame it opens the level buttons up to the
// stored "LevelPassed" and closes the rest; `L1` is always open.
class LevelManagerLock : public engine::Component {
 public:
  static constexpr int kButtons = 80;
  // `L1` ... `L80`, in level order: L[0] is `L1`.
  std::array<engine::Handle<engine::Button>, kButtons> L;
  int levelPassed = 0;

  void OnFirstFrame() override;
};

}  // namespace game
