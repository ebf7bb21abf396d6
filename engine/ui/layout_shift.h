#pragma once
#include "engine/core/math.h"

namespace engine {

class Transform;

// Moves the rectangles of a transform and its whole subtree by `delta` screen pixels.
void ShiftSubtree(Transform& t, Vec2 delta);

}  // namespace engine
