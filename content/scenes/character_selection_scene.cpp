#include "content/scenes/character_selection_scene.h"

#include "content/scenes/character_store_panel.h"
#include "content/ui/ui_builder.h"
#include "engine/scene/scene.h"
#include "game/state/scene_names.h"

namespace content {

void BuildCharacterSelectionScene(engine::Scene& scene) {
  AddEventSystem(scene);
  engine::GameObject& canvas = scene.CreateObject("Canvas");
  BuildCharacterStore(canvas, {"GARAGE", game::scenes::kMenu});
}

}  // namespace content
