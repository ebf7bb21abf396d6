#pragma once
// Whether two boxes overlap (touching counts), by the separating axes of their
// faces and edge pairs. Poses are the boxes' centres and axes in world space.
#include <btBulletDynamicsCommon.h>

namespace engine {

bool BoxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB);

}  // namespace engine
