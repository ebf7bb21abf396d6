#include "game/progression/car_random_color.h"

#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "game/progression/p_deadbody.h"
#include "game/progression/random_car_names.h"
#include "game/progression/random_color_manager.h"

namespace game {

void CarRandomColor::OnFirstFrame() { RandomCarNames::GetRandomName(GetSceneObject()); }

void CarRandomColor::OnEnable() {
  // Drawn once: a car disabled and enabled again keeps its colour.
  if (colSet) return;
  colSet = true;
  NewColor(RandomColorManager::getRandomColor());
}

void CarRandomColor::NewColor(engine::Color c) {
  // The lap counter keeps the colour for the finish screen; it lives above this layer.
  GetSceneObject().SendMessageUpwards(kPaintedMessage, c);
  auto* body = GetSceneObject().GetComponentInChildren<p_Deadbody>();
  if (!body) return;
  // The renderer's own copy, so other cars sharing the material keep their paint.
  if (auto* renderer = body->GetSceneObject().GetComponent<engine::MeshRenderer>())
    renderer->OwnMaterial().color = c;
}

}  // namespace game
