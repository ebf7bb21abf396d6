#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace game {

class UiManager;

// The pre-race shot: glides at constant speed from its placed pose toward a
// point beside the grid, turns to the grid once close, and on arrival hands
// over to the race HUD and switches itself off.
class StartingGridDollyCam : public engine::Component {
 public:
  engine::Handle<engine::Transform> target;
  engine::Handle<UiManager> camManager;
  float speed = 4.0f;
  float stopDistance = 3.0f;
  float lookDistance = 10.0f;
  bool lookAtTarget = false;
  engine::Vec3 targetOffSet;

  void OnCreate() override;
  void OnEnable() override;
  void OnAfterFrame() override;
  void ResetCamera();

 private:
  engine::Vec3 resetPosition;
  engine::Quat resetRotation;
};

}  // namespace game
