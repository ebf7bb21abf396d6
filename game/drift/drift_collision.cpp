#include "game/drift/drift_collision.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_car_controller.h"

namespace game {

void DriftCollision::OnFirstFrame() {
  // A car with a scorer of its own (an AI car's) wipes its own drift, never the player's.
  own_ = GetSceneObject().GetComponentInChildren<DriftManager>();
  manager = own_ ? own_ : GetRuntime().FindObjectOfType<DriftManager>();
}

void DriftCollision::OnCollisionEnter(const engine::Collision& collision) {
  const auto* ai = GetSceneObject().GetComponent<vehicle_kit::AICarController>();
  if (!own_ && ai && ai->Enabled()) return;
  const engine::SceneObject* other =
      collision.collider ? &collision.collider->GetSceneObject() : collision.sceneObject;
  if (!other || other->Tag() != cornerTag || !manager) return;
  manager->driftScore(0.0f);
  manager->ResetDriftFactor();
}

}  // namespace game
