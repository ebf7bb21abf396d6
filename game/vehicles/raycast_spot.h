#pragma once
#include "engine/scene/component.h"

namespace game {

// Marks the point of a player car whose position and down direction the drift
// scorer's road ray uses. Matters only by being present.
class RaycastSpot : public engine::Component {};

}  // namespace game
