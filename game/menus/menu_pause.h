#pragma once
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"

namespace game {

// The pause button: a toggle that freezes and silences the game, whose own
// sprite is its hit shape (only visibly opaque pixels take the pointer).
class MenuPause : public engine::Component, public engine::IRaycastFilter {
 public:
  static constexpr std::string_view kUnreadableMessage =
      "This script need an Image with a readbale Texture2D to work.";
  // Pointer hits need a bilinear alpha strictly above this.
  static constexpr float kAlphaThreshold = 0.1f;

  engine::Handle<engine::Toggle> menuToggle;
  float timeScaleRef = 1.0f;
  float volumeRef = 1.0f;
  bool paused = false;
  engine::Handle<engine::Image> image;

  void OnCreate() override;
  void OnFirstFrame() override;

  void MenuOn();
  void MenuOff();
  // Bound to the toggle's value-changed event.
  void OnMenuStatusChange();

  bool IsRaycastLocationValid(engine::Vec2 sp, const engine::Camera* eventCamera) override;
};

}  // namespace game
