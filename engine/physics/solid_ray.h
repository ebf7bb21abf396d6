#pragma once
// The closest hit along a ray that counts: triggers and objects without contact
// response are looked through, and so is the body with `ownSlot` (a car's own
// chassis under its wheel rays). Shared by the world's ray casts and the wheels'.
#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_internal.h"

namespace engine {

struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
  int childIndex = -1;  // compound child of the body hit, else -1
  int ownSlot;
  SolidRay(const btVector3& from, const btVector3& to, int own = -1) : ClosestRayResultCallback(from, to), ownSlot(own) {
    m_collisionFilterGroup = kGroupDynamic;
    m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~kTriggerGroups;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (ownSlot >= 0 && object->getUserIndex2() == ownSlot) return false;
    if (!object->hasContactResponse()) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

}  // namespace engine
