#pragma once
// Objects switched on, switched off or destroyed after a delay or at start.
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace game {

// Switches timerobject on `time` seconds of game time after its first frame.
class activeSceneObject : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> timerobject;
  float time = 1.001f;

  void OnFirstFrame() override;
  engine::Routine startToShow();
};

// Switches its own object off `lifeTime` seconds of game time after it is created.
class DisableAfterXSecondsV1 : public engine::Component {
 public:
  float lifeTime = 2.0f;

  void OnCreate() override;
  engine::Routine Disable();
};

// Destroys its own object `destroyAfter` seconds after its first frame.
class DestroyAfterVESK : public engine::Component {
 public:
  float destroyAfter = 15.0f;

  void OnFirstFrame() override;
};

// Removes an object at start (controls that the current platform does not use).
class DestroyMobileControl : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> onMobileToDestroy;

  void OnFirstFrame() override;
};

}  // namespace game
