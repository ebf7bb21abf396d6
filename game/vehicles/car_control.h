#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace game {

class CarEngine;

// The player's input source for a CarEngine car: the three input axes, once
// per physics step, as one command.
class CarControl : public engine::Component {
 public:
  engine::Handle<CarEngine> car;

  void OnCreate() override;
  void OnPhysicsStep() override;
};

}  // namespace game
