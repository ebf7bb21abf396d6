#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Selectable;
class SceneObject;
}  // namespace engine

namespace game {

// Shows a padlock over a button exactly while the button cannot be pressed (a level not
// yet unlocked), whoever made it so.
class LockedLook : public engine::Component {
 public:
  engine::Handle<engine::Selectable> button;
  engine::Handle<engine::SceneObject> padlock;
  void OnFrame() override;
};

}  // namespace game
