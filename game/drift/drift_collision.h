#pragma once
#include <string>

#include "engine/scene/object.h"
#include "game/drift/drift_manager.h"
#include "vehicle_kit/drift_source.h"

namespace engine {
struct Collision;
}

namespace game {

// On the drifting car: hitting a wall wipes the current drift's points and
// restarts its multiplier. AI-driven cars lose nothing.
class DriftCollision : public vehicle_kit::DriftWallSensor {
 public:
  engine::Handle<DriftManager> manager;
  std::string cornerTag = "Wall";

  void OnFirstFrame() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
