#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/runtime.h"

namespace engine {
class Rigidbody;
}

namespace vehicle_kit {

class CarController;

// Every enabled car of the runtime, with its body's position and velocity taken
// once per physics step: what the AI's sensors look at instead of asking the
// physics engine for trigger contacts (a linear scan of a packed array beats
// box-box contact generation many times over).
class CarRegistry : public engine::RuntimeService {
 public:
  struct Entry {
    CarController* car = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::Vec3 position, velocity;
  };

  static CarRegistry& Get() { return engine::Runtime::Current().Service<CarRegistry>(); }
  void Add(CarController& car);
  void Remove(CarController& car);
  // The cars as they stand at the start of this physics step.
  const std::vector<Entry>& Cars();

 private:
  std::vector<Entry> cars_;
  double snapshotAt_ = -1.0;
  long snapshotFrame_ = -1;
};

// How hard the AI drivers of the next race drive, and whether each draws its own
// character from the race seed. Set by the race scene; plain kit cars keep their
// tuning.
class AIDifficulty : public engine::RuntimeService {
 public:
  float level = 0.6f;         // 0 easy .. 1 the best the cars can do
  bool varyDrivers = false;   // each AI car draws skill, aggression and line on its first frame
};

// Cars on a grid wait for the start: while `held`, no car of the runtime drives
// (engine idles, brakes hold, AI drivers plan nothing). Whoever runs the start
// sequence sets and clears it.
class StartGate : public engine::RuntimeService {
 public:
  bool held = false;
};

}  // namespace vehicle_kit
