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
// restarts its multiplier. An AI-driven car loses only what its own scorer holds.
class DriftCollision : public vehicle_kit::DriftWallSensor {
 public:
  engine::Handle<DriftManager> manager;
  std::string cornerTag = "Wall";

  void OnFirstFrame() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Handle<DriftManager> own_;  // the car's own scorer, if it has one
};

}  // namespace game
