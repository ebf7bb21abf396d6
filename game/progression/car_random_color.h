#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace game {

// Sent to a car (an engine::Color) when it is given its paint.
inline constexpr const char* kPaintedMessage = "OnPainted";

// Gives an AI car a random paint colour (once) and a random display name.
class CarRandomColor : public engine::Component {
 public:
  bool colSet = false;

  void OnFirstFrame() override;
  void OnEnable() override;
  void NewColor(engine::Color c);
};

}  // namespace game
