#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
}

namespace game {

// A count-down that outlives scene loads: each time its minute runs out it
// stops and shows its dialogue; hiding the dialogue starts the next minute.
class TimeShow : public engine::Component {
 public:
  static engine::Handle<TimeShow> instance;
  bool started = false;
  bool Show = false;
  float Minutes = 1.0f;
  float Seconds = 0.0f;
  float MiliSeconds = 0.0f;  // hundredths, 100 per second
  float DefaultMinutes = 1.0f;
  float DefaultSeconds = 0.0f;
  float DefaultMiliseconds = 100.0f;
  engine::Handle<engine::SceneObject> Dialogue;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;

  void ShowDialogue();
  void HideDialogue();
  void ResetEvents();
};

}  // namespace game
