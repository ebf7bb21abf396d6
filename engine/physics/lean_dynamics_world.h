#pragma once
// Bullet's dynamics world with the per-step passes that walk every collision
// object (several hundred statics on a race track) cut to the moving bodies,
// and the work our bodies never need (swept collision, damping of zero) skipped.
// The results are the ones Bullet's own passes give.
#include <btBulletDynamicsCommon.h>

namespace engine {

class LeanDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void saveKinematicState(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;
  void predictUnconstraintMotion(btScalar timeStep) override;
};

}  // namespace engine
