/*
 * Records the player's car and hands its commands back to the input axes; a previously registered
 * car keeps its flags.
 */
#include "vehicle_kit/player_registry.h"

#include "vehicle_kit/car_controller.h"

namespace vehicle_kit {

void PlayerRegistry::RegisterPlayerVehicle(CarController& car, bool controllable) {
  player_ = engine::Handle<CarController>(car);
  car.playerControlled = controllable;
  car.externalController = false;
}

}  // namespace vehicle_kit
