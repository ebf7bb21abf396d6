#pragma once
#include "engine/scene/component.h"

namespace game {

// Marks the car body whose mesh renderer's material carries the paint.
class p_Deadbody : public engine::Component {};

}  // namespace game
