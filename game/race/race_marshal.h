#pragma once
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace game {
class TrackManager;

// The track marshal of a race of the game's own cars: a car that has gained no
// route progress for a while since it crossed the start line (nose in a wall,
// spun across the road) is put back on the route at its progress point, facing
// the way the race runs. A car on the grid or held by the start lights is left alone.
class RaceMarshal : public engine::Component {
 public:
  std::vector<engine::Handle<game::TrackManager>> trackers;
  float stuckTime = 2.0f;    // seconds without progress before the reset
  float minimumGain = 1.0f;  // metres of progress that count as getting on; creeping along a wall does not
  int resets = 0;          // every reset so far

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  struct Watch {
    float best = 0.0f;   // progress last seen growing
    float since = 0.0f;  // seconds since then
  };
  std::vector<Watch> watches_;
};

}  // namespace game
