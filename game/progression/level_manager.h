#pragma once
#include <memory>

#include "engine/scene/component.h"
#include "game/progression/level_so.h"

namespace game {

// Placed in each race scene: publishes the level being raced (the one whose scene this
// is; else catalogue entry "currentLevel") for the finish screen's prizes and best score.
class LevelManager : public engine::Component {
 public:
  // Lives for the whole process; replaced by every scene that has a LevelManager.
  static std::shared_ptr<const LevelSO> level;

  void OnCreate() override;
};

}  // namespace game
