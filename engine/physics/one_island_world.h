#pragma once
// Bullet's dynamics world with the per-step passes that walk every collision
// object (several hundred statics on a race track) cut to the moving bodies,
// and the work our bodies never need (swept collision, damping of zero) skipped.
// Our bodies never sleep and nothing is jointed, so Bullet's islands (a
// union-find over every collision object each step, to solve and put to sleep
// island by island) buy nothing: one solve takes every moving body and every
// contact that needs a response, in the dispatcher's order.
#include <btBulletDynamicsCommon.h>

namespace engine {

class OneIslandWorld : public btDiscreteDynamicsWorld {
 public:
  OneIslandWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                    btCollisionConfiguration* config);

  // Statics sleep (their boxes are refreshed by whoever moves them), so the
  // per-step box update walks a list of the awake objects, in the world's
  // order, made again whenever an object joins or leaves.
  void updateAabbs() override;
  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void removeRigidBody(btRigidBody* body) override;

  // Off: every pass is Bullet's own (the reference).
  void SkipWork(bool on) { skipWork_ = on; }

 protected:
  void saveKinematicState(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;
  void predictUnconstraintMotion(btScalar timeStep) override;
  void calculateSimulationIslands() override;
  void solveConstraints(btContactSolverInfo& info) override;

 private:
  btAlignedObjectArray<btCollisionObject*> moving_;
  btAlignedObjectArray<btPersistentManifold*> contacts_;
  btAlignedObjectArray<btCollisionObject*> awake_;
  bool awakeStale_ = true;
  bool skipWork_ = true;
};

}  // namespace engine
