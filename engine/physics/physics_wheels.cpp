// The wheels of one body, a step at a time, through the wheel solver.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cstring>

#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_solver.h"

namespace engine {

namespace {
// Gauss-Seidel passes over a car's tyre rows per step.
constexpr int kFrictionPasses = 2;
// Metres around the wheels' box whose static colliders are kept for later steps,
// and the seconds of travel the kept region also reaches ahead of the car (a
// moving car leaves a region at its front).
constexpr float kKeepMargin = 2.0f;
constexpr float kKeepLead = 0.5f;
}  // namespace

void PhysicsWorld::Impl::WheelStepper::Step(Impl& impl, Rigidbody& b, float step) {
  BodyState& st = *b.state_;
  btRigidBody& rb = *st.body;
  constexpr int kMaxWheels = BodyState::SprungSplit::kMax;
  const int n = std::min(static_cast<int>(st.wheels.size()), kMaxWheels);
  const btTransform object = rb.getWorldTransform() * st.comLocal.inverse();

  // Loads split by where the wheels sit around the centre of mass.
  // The wheel centres go straight into the step's frames.
  WheelFrame* frames = frames_;
  float xs[kMaxWheels], zs[kMaxWheels];
  const btVector3 com = st.comLocal.getOrigin();
  for (int i = 0; i < n; ++i) {
    WheelSolver::LocalFrame(st.wheels[i], frames[i]);
    const Vec3& local = frames[i].localHardPoint;
    xs[i] = local.x - com.x();
    zs[i] = local.z - com.z();
  }
  const float mass = b.isKinematic ? 0.0f : std::max(b.mass, 1e-4f);
  BodyState::SprungSplit& split = st.sprung;
  if (split.count != n || !(split.mass == mass) || std::memcmp(split.x, xs, sizeof(float) * n) != 0 ||
      std::memcmp(split.z, zs, sizeof(float) * n) != 0) {
    WheelSolver::SprungMasses(xs, zs, n, mass, split.share);
    split.count = n;
    split.mass = mass;
    std::memcpy(split.x, xs, sizeof(float) * n);
    std::memcpy(split.z, zs, sizeof(float) * n);
  }
  const float* sprung = split.share;

  const btQuaternion objectRotation = object.getRotation();
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (int i = 0; i < n; ++i) {
    WheelCollider& w = *st.wheels[i].wheel;
    w.sprungMass_ = sprung[i];
    WheelSolver::Frame(st.wheels[i], object, objectRotation, frames[i]);
    float len = std::max(w.suspensionDistance, 0.0f) + std::max(w.radius, 1e-3f);
    btVector3 end = frames[i].hardPoint - frames[i].up * len;
    lo.setMin(frames[i].hardPoint);
    lo.setMin(end);
    hi.setMax(frames[i].hardPoint);
    hi.setMax(end);
  }
  if (b.isKinematic) return;
  const btVector3 pad(0.01f, 0.01f, 0.01f);
  caster_.world = &impl.world;
  if (!st.nearbyStatics) st.nearbyStatics = std::make_unique<NearbyStatics>();
  NearbyStatics* nearby = impl.shortcuts.on ? st.nearbyStatics.get() : nullptr;
  if (caster_.Gather(impl.broadphase, lo - pad, hi + pad, st.slot, nearby, impl.Stamp(), kKeepMargin,
                    rb.getLinearVelocity() * kKeepLead))
    ++impl.shortcuts.uses.keptStatics;

  const btVector3 gravity = rb.getGravity();
  const btVector3 predictedDv = rb.getTotalForce() * rb.getInvMass() * step;
  // Suspension of every wheel first, so no wheel's friction answers another
  // wheel's spring kick; then the friction rows, Gauss-Seidel over the wheels.
  WheelContact* contacts = contacts_;
  // The grounded wheels and their contacts, in wheel order.
  WheelCollider* grounded[kMaxWheels];
  int groundedCount = 0;
  bool driveIntent = false;
  for (int i = 0; i < n; ++i) driveIntent |= st.wheels[i].wheel->motorTorque != 0.0f;
  for (int i = 0; i < n; ++i) {
    WheelCollider& w = *st.wheels[i].wheel;
    WheelFrame& f = frames[i];
    float len = std::max(w.suspensionDistance, 0.0f) + std::max(w.radius, 1e-3f);
    WheelRayHit rh;
    WheelGround ground;
    if (caster_.Cast(f.hardPoint, -f.up, len, rh)) {
      ground.hit = true;
      ground.point = rh.point;
      ground.normal = rh.normal;
      ground.distance = rh.distance;
      ground.collider = impl.ColliderOf(rh.object, rh.childIndex);
      if (rh.object->getUserIndex() == kKindBody) {
        auto* other = const_cast<btRigidBody*>(btRigidBody::upcast(rh.object));
        if (other && other->getInvMass() > 0) ground.body = other;
      }
    }
    if (WheelSolver::Suspension(w, f, ground, rb, gravity, predictedDv, step, driveIntent, contacts[groundedCount]))
      grounded[groundedCount++] = &w;
  }
  WheelSolver::SolveContacts(grounded, contacts, groundedCount, kFrictionPasses, rb, predictedDv, step);
}

}  // namespace engine
