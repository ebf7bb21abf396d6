/*
 * Each frame the code looks up four fixed names among the active objects, stores the results in
 * handles and deactivates whatever was found, so an object switched on again later is caught by a
 * following frame's search.
 */
#pragma once
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"

namespace game {

// Hides, every frame, any active object named "Break", "Race", "SkipButton" or "Handle".
class DisableDestroyVeskByName : public engine::Component {
 public:
  static constexpr const char* kBreakName = "Break";
  static constexpr const char* kRaceName = "Race";
  static constexpr const char* kSkipButtonName = "SkipButton";
  static constexpr const char* kHandleName = "Handle";

  engine::Handle<engine::GameObject> Handle;
  engine::Handle<engine::GameObject> race;
  engine::Handle<engine::GameObject> xbreak;
  engine::Handle<engine::GameObject> SkipButton;
  engine::Handle<engine::GameObject> housead300x250;
  // Receives the object found under kHandleName.
  engine::Handle<engine::GameObject> Handlez;

  void OnFrame() override;
};

}  // namespace game
