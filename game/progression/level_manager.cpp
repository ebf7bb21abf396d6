#include "game/progression/level_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/state/progress_keys.h"

namespace game {

std::shared_ptr<const LevelSO> LevelManager::level;

namespace {
// Each runtime starts with no level published.
[[maybe_unused]] const bool kLevelManagerReset = engine::Runtime::ResetWithEachRuntime([] {
  LevelManager::level.reset();
});
}  // namespace

void LevelManager::OnCreate() {
  auto catalogue = LevelSO::LoadCatalogue();
  if (catalogue.empty()) {
    engine::Log::Error("Level catalogue is empty: no level to race");
    level.reset();
    return;
  }
  int index = progress::Get(keys::CurrentLevel);
  const int count = static_cast<int>(catalogue.size());
  // The level this scene was built for, not the store's last pick: another copy of the game
  // on the same store may have picked another level since. The stored index only chooses
  // among levels sharing a scene, or in a scene no level names.
  const std::string& scene = GetSceneObject().GetScene().Name();
  const bool storedNamesScene = index >= 0 && index < count && catalogue[static_cast<size_t>(index)]->sceneName == scene;
  if (!storedNamesScene) {
    for (const auto& candidate : catalogue) {
      if (candidate->sceneName != scene) continue;
      level = candidate;
      return;
    }
  }
  // Levels may have been removed since the index was stored.
  if (index < 0 || index >= count) {
    engine::Log::Error("Stored currentLevel " + std::to_string(index) + " is outside the level catalogue of " +
                       std::to_string(count) + " levels, racing level 0");
    index = 0;
  }
  level = catalogue[static_cast<size_t>(index)];
}

}  // namespace game
