/*
 * Every frame looks up four fixed names among the active objects, stores the results in handles
 * and switches off whatever was found.
 */
#pragma once
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/object.h"

namespace game {

// Hides, every frame, any active object named "Break", "Race", "SkipButton" or "Handle".
class DisableDestroyVeskByName : public engine::Component {
 public:
  static constexpr const char* kBreakName = "Break";
  static constexpr const char* kRaceName = "Race";
  static constexpr const char* kSkipButtonName = "SkipButton";
  static constexpr const char* kHandleName = "Handle";

  engine::Handle<engine::SceneObject> Handle;
  engine::Handle<engine::SceneObject> race;
  // Rewritten by each OnFrame; an empty result is skipped when hiding.
  engine::Handle<engine::SceneObject> xbreak;
  engine::Handle<engine::SceneObject> SkipButton;
  engine::Handle<engine::SceneObject> housead300x250;
  // Takes the result for kHandleName.
  engine::Handle<engine::SceneObject> Handlez;

  void OnFrame() override;
};

}  // namespace game
