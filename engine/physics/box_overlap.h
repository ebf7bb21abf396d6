#pragma once
// Whether two boxes overlap (touching counts), by the separating axes of their
// faces and edge pairs. Poses are the boxes' centres and axes in world space.
#include <btBulletDynamicsCommon.h>

namespace engine {

bool BoxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB);

// Whether a face axis of either box keeps them more than `gap` apart: a sure
// answer where rounding must not matter (edge pairs are left out).
bool BoxesApartByFace(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB,
                      btScalar gap);

// Whether a face axis of box A keeps it more than `gap` from the axis-aligned box
// [boxMin, boxMax]: one look for all of a body's parts at once.
bool BoxApartFromAabb(const btTransform& a, const btVector3& halfA, const btVector3& boxMin, const btVector3& boxMax,
                      btScalar gap);

}  // namespace engine
