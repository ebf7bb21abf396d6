#pragma once
// One walk of a Bullet box tree, shared by the wheel rays' gathers and the
// broadphase's kept leaves: both must meet the leaves in Bullet's own order.
#include <btBulletCollisionCommon.h>

namespace engine {

// Calls visit(leaf) for each leaf under `node` whose box meets `volume`, in the
// order Bullet's tree walks reach them (second child first), without their
// stack and virtual calls.
template <class Visit>
void ForEachLeafMeeting(const btDbvtNode* node, const btDbvtVolume& volume, Visit& visit) {
  if (!node || !Intersect(node->volume, volume)) return;
  if (node->isinternal()) {
    ForEachLeafMeeting(node->childs[1], volume, visit);
    ForEachLeafMeeting(node->childs[0], volume, visit);
  } else {
    visit(node);
  }
}

}  // namespace engine
