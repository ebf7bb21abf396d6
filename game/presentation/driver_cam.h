#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {
class Camera;
}

namespace game {

class CarEngine;

// Camera glued to a seat point: position follows it exactly after each frame,
// rotation eases toward it per physics step, and the view widens with speed up
// to 50 degrees.
class DriverCam : public engine::Component {
 public:
  static constexpr float kMaxFieldOfView = 50.0f;

  engine::Handle<CarEngine> _car;
  engine::Handle<engine::Transform> _target;
  float _rotationalDamping = 15.0f;
  float _virtualSensitivy = 1.0f;
  engine::Handle<engine::Camera> _cam;

  float DefaultFieldOfView() const { return _defaultFOV; }

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnAfterFrame() override;

 private:
  float _defaultFOV = 60.0f;
};

}  // namespace game
