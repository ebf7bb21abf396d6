#pragma once
#include <string>

#include "game/state/scene_names.h"

namespace engine {
class SceneObject;
}
namespace game {
class r_Character;
}

namespace content {

struct CharacterStoreOptions {
  // The button beside PLAY that leaves for another menu scene.
  std::string navLabel = "COSTUME";
  std::string navScene = game::scenes::kCharacterSelection;
  bool navGoesBack = false;  // Escape presses it
};

// The character store as the menu scenes carry it, under `parent` (a canvas): the
// characters of the roster, each with its costume menu, head/body/legs parts and
// its own costume controls (shown only on the costume screen); browse and buy
// buttons, price line, XP label, purchase popup, PLAY and the navigation button.
// It fills the left part of a 1920 x 1080 screen (x < 1340).
game::r_Character& BuildCharacterStore(engine::SceneObject& parent, const CharacterStoreOptions& options = {});

}  // namespace content
