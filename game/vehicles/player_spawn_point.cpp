/*
 * Creates the player's car from the stored character name, or from fallbackPlayer when no template
 * has that name, and places it at this object's transform. The car is built in OnCreate and
 * registered on the first frame, so the handle set by loadPlayer links the two steps.
 */
#include "game/vehicles/player_spawn_point.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/drift/drift_manager.h"
#include "game/state/progress_keys.h"
#include "game/vehicles/raycast_spot.h"
#include "vehicle_kit/player_registry.h"

namespace game {

void PlayerSpawnPoint::OnCreate() { loadPlayer(); }

void PlayerSpawnPoint::OnFirstFrame() {
  // The handle is empty when no car was made or the car has no CarController; nothing is
  // registered then.
  if (player) vehicle_kit::PlayerRegistry::Get().RegisterPlayerVehicle(*player, true);
}

const engine::Template* PlayerSpawnPoint::GetPlayer() {
  const std::string name = progress::Get(keys::CharacterSelected);
  const engine::Template* found = engine::Runtime::Current().GetResources().FindTemplate(name);
  if (!found) engine::Log::Error("Cant find player [" + name + "]");
  return found;
}

void PlayerSpawnPoint::loadPlayer() {
  engine::Runtime& rt = engine::Runtime::Current();
  const engine::Template* tmpl = GetPlayer();
  if (tmpl) tmpl = GetPlayer();
  if (!tmpl && !fallbackPlayer.empty()) {
    tmpl = rt.GetResources().FindTemplate(fallbackPlayer);
    if (tmpl)
      engine::Log::Error("No car for the stored character [" + progress::Get(keys::CharacterSelected) +
                         "]: driving the first character [" + fallbackPlayer + "] instead");
  }
  // Without a car the race still runs, just with no player in it.
  if (!tmpl) return;
  engine::SceneObject& car = rt.Instantiate(*tmpl);

  player = car.GetComponent<vehicle_kit::CarController>();
  if (player) player->useDriftManager = true;

  engine::Transform& spawn = GetTransform();
  // Only position and rotation are taken from the spawn point, not its scale.
  car.GetTransform().SetPosition(spawn.Position());
  car.GetTransform().SetRotation(spawn.Rotation());

  if (player) player->externalController = false;

  // The link needs both a scorer in the scene and a spot on the car; without either, nothing is
  // changed.
  if (auto* scorer = rt.FindObjectOfType<DriftManager>())
    if (auto* spot = car.GetComponentInChildren<RaycastSpot>()) scorer->raycastSpot = &spot->GetTransform();
}

}  // namespace game
