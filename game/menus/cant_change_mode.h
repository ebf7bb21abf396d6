#pragma once
#include "vehicle_kit/drift_source.h"

namespace game {

// Marker on the vehicle package's camera rig: while present the rig keeps its camera mode.
class CantChangeMode : public vehicle_kit::CameraChangeBlocker {};

}  // namespace game
