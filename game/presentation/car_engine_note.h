#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace vehicle_kit {
class EngineSound;
}

namespace game {

class CarEngine;

// Hands a CarEngine's revs and throttle to its engine note every frame, so the note of
// the game's own cars follows their gearbox (on the grid too, where the player revs it).
class CarEngineNote : public engine::Component {
 public:
  engine::Handle<CarEngine> car;
  engine::Handle<vehicle_kit::EngineSound> note;

  void OnFrame() override;
};

}  // namespace game
