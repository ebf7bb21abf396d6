#pragma once
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "vehicle_kit/ai_car_controller.h"

namespace game {

class Waypoint;

// Lap counter of a racing car, on the object that holds its controllers. Accepts
// checkpoints only in driving order; the car starts as if checkpoints 0 and 1 were
// behind it, so the first one it can take is 2. Checkpoint k is the AI waypoint
// container's waypoint k, so an AI driver knows which one it still owes.
class CarLaps : public vehicle_kit::LapCounter {
 public:
  static constexpr float kFinishedAIDestroyDelay = 5.0f;

  int currentLap = 0;            // laps completed
  int currentWaypoint = 1;       // last checkpoint accepted in this lap
  bool isLastWaypoint = false;   // the last accepted checkpoint is the lap's last one
  engine::Color carColor = engine::Color::White();
  bool isPlayer = false;         // set on first frame
  int entry = -1;                // this car's number in the race, given as it registers; tells cars of one name apart

  void OnCreate() override;
  void OnFirstFrame() override;
  bool OnMessage(std::string_view name, engine::MessageArg arg) override;

  int NextWaypointToPass() const override { return isLastWaypoint ? 0 : currentWaypoint + 1; }

  // Receiver of the checkpoints' "OnWaypoint" message.
  void OnWaypoint(const Waypoint& waypoint);

 private:
  void Finish();
};

}  // namespace game
