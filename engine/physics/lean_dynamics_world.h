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

  // Statics sleep (their boxes are refreshed by whoever moves them), so the
  // per-step box update walks a list of the awake objects, in the world's
  // order, made again whenever an object joins or leaves.
  void updateAabbs() override;
  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void removeRigidBody(btRigidBody* body) override;

 protected:
  void saveKinematicState(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;
  void predictUnconstraintMotion(btScalar timeStep) override;

 private:
  btAlignedObjectArray<btCollisionObject*> awake_;
  bool awakeStale_ = true;
};

}  // namespace engine
