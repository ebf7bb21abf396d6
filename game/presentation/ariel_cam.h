#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace game {

// Aerial view: stands at the target plus a world-space offset turned about the
// vertical by an orbit angle that grows at OrbitSpeed, and looks at the target.
class ArielCam : public engine::Component {
 public:
  engine::Vec3 Offset;
  float InitialAngle = 0.0f;  // degrees
  float OrbitSpeed = 0.0f;    // degrees per second
  engine::Handle<engine::Transform> Target;
  engine::Handle<engine::Transform> _transform;

  float OrbitAngle() const { return _orbitAngle; }

  void OnFirstFrame() override;
  void OnAfterFrame() override;

 private:
  float _orbitAngle = 0.0f;
};

}  // namespace game
