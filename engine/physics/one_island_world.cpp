#include "engine/physics/one_island_world.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

OneIslandWorld::OneIslandWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                     btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  // Room for a large grid and its contacts, so a race never grows the lists.
  moving_.reserve(128);
  contacts_.reserve(1024);
  awake_.reserve(128);
}

void OneIslandWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs || !skipWork_) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  if (awakeStale_) {
    awake_.resize(0);
    for (int i = 0; i < m_collisionObjects.size(); ++i)
      if (m_collisionObjects[i]->isActive()) awake_.push_back(m_collisionObjects[i]);
    awakeStale_ = false;
  }
  for (int i = 0; i < awake_.size(); ++i)
    if (awake_[i]->isActive()) updateSingleAabb(awake_[i]);
}

void OneIslandWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  // The awake list and the one solve take bodies to stay awake: one that may sleep
  // would keep a stale box and be solved while asleep. Stop rather than step on wrong.
  const btRigidBody* body = btRigidBody::upcast(object);
  if (body && !body->isStaticObject() && body->getActivationState() != DISABLE_DEACTIVATION) {
    Log::Error("Physics: a rigid body that may sleep was added; the world takes every body to stay awake");
    std::abort();
  }
  awakeStale_ = true;
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
}

void OneIslandWorld::removeCollisionObject(btCollisionObject* object) {
  awakeStale_ = true;
  btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void OneIslandWorld::removeRigidBody(btRigidBody* body) {
  awakeStale_ = true;
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

// Bullet walks every collision object to find the kinematic bodies; statics are
// never rigid bodies here, so the moving list holds them all.
void OneIslandWorld::saveKinematicState(btScalar timeStep) {
  if (!skipWork_) return btDiscreteDynamicsWorld::saveKinematicState(timeStep);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
  }
}

// Bullet predicts every body's pose here, though only bodies with swept
// collision use it.
void OneIslandWorld::createPredictiveContacts(btScalar timeStep) {
  if (!skipWork_) return btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
  releasePredictiveContacts();
  const bool swept = getDispatchInfo().m_useContinuous;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (swept && body->getCcdSquareMotionThreshold() != 0) {
      createPredictiveContactsInternal(&body, 1, timeStep);
    } else {
      body->setHitFraction(1.0f);
    }
  }
}

// Damping of zero scales by pow(1, dt) = 1: the two pow calls per body are
// skipped (our bodies are made without Bullet's extra damping).
void OneIslandWorld::predictUnconstraintMotion(btScalar timeStep) {
  if (!skipWork_) return btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    if (body->getLinearDamping() != 0 || body->getAngularDamping() != 0)
      body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

// Joints would need islands to be solved with their bodies: Bullet's way then.
void OneIslandWorld::calculateSimulationIslands() {
  if (getNumConstraints() > 0) btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void OneIslandWorld::solveConstraints(btContactSolverInfo& info) {
  if (getNumConstraints() > 0) {
    btDiscreteDynamicsWorld::solveConstraints(info);
    return;
  }
  moving_.resize(0);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isKinematicObject()) moving_.push_back(body);
  }
  contacts_.resize(0);
  btDispatcher& pairs = *getDispatcher();
  for (int i = 0; i < pairs.getNumManifolds(); ++i) {
    btPersistentManifold* m = pairs.getManifoldByIndexInternal(i);
    if (pairs.needsResponse(m->getBody0(), m->getBody1())) contacts_.push_back(m);
  }
  m_constraintSolver->prepareSolve(moving_.size(), contacts_.size());
  m_constraintSolver->solveGroup(moving_.size() ? &moving_[0] : nullptr, moving_.size(),
                                 contacts_.size() ? &contacts_[0] : nullptr, contacts_.size(), nullptr, 0, info,
                                 m_debugDrawer, &pairs);
  m_constraintSolver->allSolved(info, m_debugDrawer);
}

}  // namespace engine
