#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace game {
class TrackManager;

// The track marshal of a race of the game's own cars: a car that has gained no
// route progress for a while since it crossed the start line (nose in a wall,
// spun across the road) is put back on the route at its progress point, facing
// the way the race runs. A car on the grid or held by the start lights is left alone,
// unless it has left the route (off the world): that one is put back at once.
class RaceMarshal : public engine::Component {
 public:
  std::vector<engine::Handle<game::TrackManager>> trackers;
  float stuckTime = 2.0f;    // seconds without progress before the reset
  float minimumGain = 1.0f;  // metres of progress that count as getting on; creeping along a wall does not
  // A car is put back where no other car stands within this many metres: beside or
  // behind the car it was stuck against, never into it (two cars wedged together were
  // put back on one spot, again and again).
  float clearance = 4.5f;
  int resets = 0;          // every reset so far
  // Where each car was put back: metres into its lap, per tracker (filled on a reset only).
  std::vector<std::vector<float>> resetsAt;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  struct Watch {
    float best = 0.0f;   // progress last seen growing
    float since = 0.0f;  // seconds since then
  };
  std::vector<Watch> watches_;
  // The first of a few spots at and just behind the progress point that is clear of the other cars.
  // `back` is how far behind the progress point it is.
  engine::Vec3 ClearSpot(size_t car, float progress, engine::Vec3& direction, float& back) const;
};

}  // namespace game
