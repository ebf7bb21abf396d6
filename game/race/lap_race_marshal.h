#pragma once
#include "engine/scene/component.h"

namespace game {

// The lap race's marshal: a car that has left the world (fallen below its ground, or
// with a pose that is no number) is put back on the route where it got to, facing the
// way the race runs, at rest. Every car: a player's has no other way back, and the AI's
// own reset waits for seconds without progress. The own race has its RaceMarshal.
class LapRaceMarshal : public engine::Component {
 public:
  float floor = -20.0f;  // world height below which a car has left the world
  int resets = 0;        // every reset so far

  void OnFrame() override;
};

}  // namespace game
