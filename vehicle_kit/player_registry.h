#pragma once
#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

namespace vehicle_kit {

class CarController;

// The vehicle package's player-vehicle registration: the registered car is the one the player drives.
class PlayerRegistry : public engine::RuntimeService {
 public:
  static PlayerRegistry& Get() { return engine::Runtime::Current().Service<PlayerRegistry>(); }
  void RegisterPlayerVehicle(CarController& car, bool controllable);
  CarController* PlayerVehicle() const { return player_.Get(); }

 private:
  engine::Handle<CarController> player_;
};

}  // namespace vehicle_kit
