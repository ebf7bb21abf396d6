#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace game {

// Trackside camera: stays where it was placed and turns to look at its target.
class StaticCam : public engine::Component {
 public:
  bool TrackTarget = true;
  engine::Handle<engine::Transform> target;

  void OnAfterFrame() override;
};

}  // namespace game
