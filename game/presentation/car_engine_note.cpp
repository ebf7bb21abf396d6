/*
 * Feeds the note the car's revs and throttle as magnitudes, skipping frames where either handle is
 * empty.
 */
#include "game/presentation/car_engine_note.h"

#include <cmath>

#include "engine/core/math.h"
#include "game/vehicles/car_engine.h"
#include "vehicle_kit/car_sounds.h"

namespace game {

void CarEngineNote::OnFrame() {
  const CarEngine* c = car.Get();
  vehicle_kit::EngineSound* n = note.Get();
  if (!c || !n) return;
  // A throttle of -0.6 is fed as 0.6.
  n->Feed(std::fabs(c->GetCurrentRPM()), engine::Clamp01(std::fabs(c->_controllerThrottle)));
}

}  // namespace game
