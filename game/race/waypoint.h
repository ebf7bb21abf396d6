#pragma once
#include "engine/scene/component.h"

namespace engine {
class Collider;
}

namespace game {

// A checkpoint: a trigger box across the road at a course waypoint, added at run
// time by the race manager. Tells whatever car enters it which checkpoint it is.
class Waypoint : public engine::Component {
 public:
  int num = 0;          // index of its waypoint in the race manager's list; 0 is the start/finish line
  bool isLast = false;  // the checkpoint with the highest number

  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
