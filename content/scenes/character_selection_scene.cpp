#include "content/scenes/character_selection_scene.h"

#include "content/scenes/character_store_panel.h"
#include "engine/scene/scene.h"
#include "engine/ui/event_system.h"
#include "game/state/scene_names.h"

namespace content {

void BuildCharacterSelectionScene(engine::Scene& scene) {
  scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
  engine::GameObject& canvas = scene.CreateObject("Canvas");
  BuildCharacterStore(canvas, {"GARAGE", game::scenes::kMenu});
}

}  // namespace content
