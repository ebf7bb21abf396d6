// The wheel solver: suspension, tyre loads and friction of one wheel per step.
// The model is written down in docs/wheel_collider.md.
#include "engine/physics/wheel_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shortcut_math.h"

namespace engine {

namespace {

constexpr float kStickySpeed = 0.2f;   // m/s at the contact
constexpr float kStickyDelay = 1.0f;   // s nearly still before the contact is held
constexpr float kLoadCap = 3.0f;       // friction load at most this many static loads
constexpr float kBumpStopBias = 0.2f;  // share of the over-compression pushed out per step
constexpr float kMinGroundDot = 0.1f;  // steeper ground than this is not a contact

// fmod(a, 360): a itself while it is under a turn (fmod is exact), which
// saves the library call on most steps.
float WrapDegrees(float a) { return std::fabs(a) < 360.0f ? a : std::fmod(a, 360.0f); }

// 1 / (effective mass) along d for an impulse at q, measured at p.
btScalar InvMassAlong(const btRigidBody& body, const btVector3& rp, const btVector3& rq, const btVector3& d) {
  btScalar k = body.getInvMass();
  if (k == 0) return 0;
  k += rp.cross(d).dot(body.getInvInertiaTensorWorld() * rq.cross(d));
  return std::max(k, btScalar(0.25) * body.getInvMass());
}

// Inline: the suspension asks for two directions of each wheel at once.
inline btScalar InvMass(const btRigidBody& chassis, const WheelContact& c, const btVector3& d) {
  btScalar k = InvMassAlong(chassis, c.rp, c.rq, d);
  if (c.groundBody) k += InvMassAlong(*c.groundBody, c.point - c.groundCom, c.forcePoint - c.groundCom, d);
  return k;
}

// The chassis' velocity at the contact relative to the ground, with the step's
// gravity in. A static ground has none: subtracting a zero changes nothing.
btVector3 ContactVelocity(const btRigidBody& chassis, const WheelContact& c, const btVector3& predictedDv) {
  const btVector3 v = chassis.getVelocityInLocalPoint(c.rp);
  if (!c.groundBody) return v + predictedDv;
  return v - c.groundBody->getVelocityInLocalPoint(c.point - c.groundCom) + predictedDv;
}

}  // namespace

float WheelSolver::SolveGrip(const WheelFrictionCurve& curve, float a, float jNeed, float z0, float* slipAfter) {
  float j = SolveGripImpulse(curve, a, jNeed, z0);
  if (slipAfter) *slipAfter = jNeed > 0.0f ? z0 * std::max(0.0f, 1.0f - j / jNeed) : 0.0f;
  return j;
}

float WheelSolver::SolveGripImpulse(const WheelFrictionCurve& curve, float a, float jNeed, float z0) {
  if (!(jNeed > 0.0f) || !(a > 0.0f) || !(z0 > 0.0f)) return 0.0f;
  const float xe = curve.extremumSlip;
  const float xa = std::max(curve.asymptoteSlip, xe);
  if (xe <= 0.0f) return std::min(jNeed, a * curve.Peak());  // no rising part: plain Coulomb
  // phi(z) = a f(z) - jNeed (1 - z / z0) over the slip z left after the step.
  // The smallest root wins: a tyre that can grip does (static friction up to
  // the peak); past the peak it slides at the curve's force.
  auto phi = [&](float z) { return a * curve.Evaluate(z) - jNeed * (1.0f - z / z0); };

  // Rising part: a Y (2 p w - p^2 w^2) = jNeed (1 - w), z = z0 w, p = z0 / xe.
  const float top = std::min(xe, z0);
  // With top at z0 no slip is left there, so phi(top) = a f(z0) >= 0 whenever
  // the inputs (all positive here) are finite: the curve need not be evaluated.
  constexpr float kInf = std::numeric_limits<float>::infinity();
  bool rising;
  if (top == z0 && a < kInf && jNeed < kInf && z0 < kInf)
    rising = true;
  else
    rising = phi(top) >= 0.0f;
  if (rising) {
    const float b = a * std::max(0.0f, curve.extremumValue * curve.stiffness);
    if (b <= 0.0f) return 0.0f;
    const float p = z0 / xe;
    const float s = 2.0f * b * p + jNeed;
    const float disc = std::max(0.0f, s * s - 4.0f * b * p * p * jNeed);
    const float w = 2.0f * jNeed / (s + std::sqrt(disc));
    return jNeed * Clamp01(1.0f - w);
  }
  // Falling part between extremum and asymptote.
  const float fallTop = std::min(xa, z0);
  if (fallTop > xe && phi(fallTop) >= 0.0f) {
    float lo = xe, hi = fallTop;  // phi(lo) < 0 <= phi(hi)
    for (int i = 0; i < 8; ++i) {
      float mid = 0.5f * (lo + hi);
      if (phi(mid) < 0.0f)
        lo = mid;
      else
        hi = mid;
    }
    return jNeed * (1.0f - hi / z0);
  }
  // Flat tail: the asymptote's force (never more than what stops the slip).
  return std::min(jNeed, a * std::max(0.0f, curve.asymptoteValue * curve.stiffness));
}

void WheelSolver::SprungMasses(const float* x, const float* z, int n, float mass, float* out) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) out[i] = mass / static_cast<float>(n);
  if (n == 1) return;
  // w = A^T (A A^T)^-1 b with rows (1, x, z) and b = (M, 0, 0).
  double sx = 0, sz = 0, sxx = 0, szz = 0, sxz = 0;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sz += z[i];
    sxx += double(x[i]) * x[i];
    szz += double(z[i]) * z[i];
    sxz += double(x[i]) * z[i];
  }
  double m[3][3] = {{double(n), sx, sz}, {sx, sxx, sxz}, {sz, sxz, szz}};
  double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  double lambda[3];
  if (std::fabs(det) > 1e-9) {
    // First column of the inverse times M.
    lambda[0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det * mass;
    lambda[1] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) / det * mass;
    lambda[2] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det * mass;
  } else {
    // Wheels on one line: balance along the line with the larger spread only.
    bool useX = (sxx - sx * sx / n) > (szz - sz * sz / n);
    double s1 = useX ? sx : sz, s2 = useX ? sxx : szz;
    double d2 = n * s2 - s1 * s1;
    if (std::fabs(d2) < 1e-9) return;
    double l0 = s2 / d2 * mass, l1 = -s1 / d2 * mass;
    lambda[0] = l0;
    lambda[1] = useX ? l1 : 0.0;
    lambda[2] = useX ? 0.0 : l1;
  }
  double total = 0;
  for (int i = 0; i < n; ++i) {
    double w = lambda[0] + lambda[1] * x[i] + lambda[2] * z[i];
    out[i] = static_cast<float>(std::max(0.0, w));
    total += out[i];
  }
  if (total <= 0) {
    for (int i = 0; i < n; ++i) out[i] = mass / static_cast<float>(n);
    return;
  }
  for (int i = 0; i < n; ++i) out[i] = static_cast<float>(out[i] * (mass / total));
}

void WheelSolver::LocalFrame(const WheelLink& link, WheelFrame& f) {
  WheelCollider& w = *link.wheel;
  const WheelCollider::LocalSource& last = w.localSource_;
  if (!w.hasLocal_ || !SameBits(link.relPos, last.linkPos) || !SameBits(link.relRot, last.linkRot) ||
      !SameBits(link.relScale, last.linkScale) || !SameBits(w.center, last.centre)) {
    w.localSource_ = {link.relPos, link.relScale, w.center, link.relRot};
    w.localCentre_ = link.relPos + link.relRot * Scale(link.relScale, w.center);
    w.localUp_ = link.relRot * Vec3::Up();
    w.hasLocal_ = true;
  }
  f.localHardPoint = w.localCentre_;
  f.localUp = w.localUp_;
}

void WheelSolver::Frame(const WheelLink& link, const btTransform& objectWorld, const btQuaternion& objectRotation,
                        WheelFrame& f) {
  f.localRotation = link.relRot;
  f.hardPoint = objectWorld(ToBt(f.localHardPoint));
  f.rotation = objectRotation * ToBt(link.relRot);
  f.up = quatRotate(f.rotation, btVector3(0, 1, 0));
}

bool WheelSolver::Suspension(WheelCollider& w, const WheelFrame& frame, const WheelGround& ground,
                             btRigidBody& chassis, const btVector3& gravity, const btVector3& predictedDv, float dt,
                             bool driveIntent, WheelContact& c) {
  const float r = std::max(w.radius, 1e-3f);
  const float travel = std::max(w.suspensionDistance, 0.0f);
  const float target = Clamp01(w.suspensionSpring.targetPosition);
  const float inertia = std::max(0.5f * w.mass * r * r, 1e-4f);
  const float brake = std::max(w.brakeTorque, 0.0f);
  const float motor = w.motorTorque;
  const btVector3& u = frame.up;

  // Free spin: motor and bearing damping, implicit in the damping.
  const float spin = (w.angularVelocity_ + dt * motor / inertia) / (1.0f + dt * w.wheelDampingRate / inertia);

  // The pose is kept in the body's frame, so it follows the chassis between steps.
  w.poseFrame_ = frame.localRotation;
  w.hasPose_ = true;
  if (!ground.hit || ground.normal.dot(u) <= kMinGroundDot) {
    float stop = brake * dt / inertia;
    float s = std::fabs(spin) <= stop ? 0.0f : spin - std::copysign(stop, spin);
    w.angularVelocity_ = s;
    w.compression_ = 0.0f;
    w.grounded_ = false;
    w.stickyTime_ = 0.0f;
    w.hit_ = WheelHit{};
    w.posePosition_ = frame.localHardPoint - frame.localUp * travel;
    w.spinAngle_ = WrapDegrees(w.spinAngle_ + s * dt * kRad2Deg);
    return false;
  }

  c = WheelContact{};
  c.radius = r;
  c.inertia = inertia;
  c.freeSpin = spin;
  c.spin = spin;
  c.point = ground.point;
  c.normal = ground.normal;
  c.collider = ground.collider;
  c.groundBody = ground.body;

  const float raw = travel + r - ground.distance;
  const float x = Clamp(raw, 0.0f, travel);
  c.compression = x;
  w.posePosition_ = frame.localHardPoint - frame.localUp * (travel - x);
  const btVector3 com = chassis.getCenterOfMassPosition();
  const btVector3& n = ground.normal;
  c.forcePoint = frame.hardPoint - u * (travel * (1.0f - target) + r - w.forceAppPointDistance);
  c.rp = ground.point - com;
  c.rq = c.forcePoint - com;

  btVector3 groundVel(0, 0, 0);
  if (ground.body) {
    c.groundCom = ground.body->getCenterOfMassPosition();
    groundVel = ground.body->getVelocityInLocalPoint(ground.point - c.groundCom);
  }
  const btVector3 velAtHardPoint = chassis.getVelocityInLocalPoint(frame.hardPoint - com);
  const float compressionRate = -(velAtHardPoint - groundVel).dot(u);
  const float ms = w.sprungMass_;
  // The damper cannot do more than stop the sprung mass within the step.
  const float damper = ms > 0.0f ? std::min(w.suspensionSpring.damper, ms / dt) : w.suspensionSpring.damper;
  const float load = std::max(0.0f, ms * -gravity.dot(u) + w.suspensionSpring.spring * (x - target * travel) +
                                        damper * compressionRate);
  const float g = gravity.length();
  c.load = load;
  c.gripLoad = g > 0.0f && ms > 0.0f ? std::min(load, kLoadCap * ms * g) : load;

  auto invMass = [&](const btVector3& d) { return InvMass(chassis, c, d); };

  c.raw = raw;
  const btVector3 rel = chassis.getVelocityInLocalPoint(c.rp) - groundVel + predictedDv;

  // Contact frame: the steered axle laid on the ground.
  // The steer turn only changes with the steer angle (rear wheels: never).
  if (!(w.steerAngle == w.steerTurnAngle_)) {
    w.steerTurnAngle_ = w.steerAngle;
    w.steerTurn_ = FromBt(btQuaternion(btVector3(0, 1, 0), w.steerAngle * kDeg2Rad));
  }
  const btQuaternion steered = frame.rotation * ToBt(w.steerTurn_);
  const btVector3 axle = quatRotate(steered, btVector3(1, 0, 0));
  const btVector3 heading = quatRotate(steered, btVector3(0, 0, 1));
  btVector3 side = axle - n * axle.dot(n);
  if (side.length2() > 1e-6f) {
    c.side = side.normalized();
    c.forward = c.side.cross(n).normalized();
    if (c.forward.dot(heading) < 0) c.forward = -c.forward;
    btScalar kx = invMass(c.forward), ky = invMass(c.side);
    c.mx = kx > 0 ? 1.0f / kx : 0.0f;
    c.my = ky > 0 ? 1.0f / ky : 0.0f;
    c.friction = c.mx > 0 && c.my > 0;
  } else {
    c.side = axle;
    c.forward = heading;
  }

  // Sticky: nearly still for a while with no drive on the car, then the contact is held.
  if ((rel - predictedDv).length() < kStickySpeed && !driveIntent)
    w.stickyTime_ += dt;
  else
    w.stickyTime_ = 0.0f;
  c.sticky = w.stickyTime_ >= kStickyDelay;
  return true;
}

void WheelSolver::ApplyLoad(WheelContact& c, btRigidBody& chassis, float dt) {
  const btVector3 impulse = c.normal * (c.load * dt);
  chassis.applyImpulse(impulse, c.rq);
  if (c.groundBody) c.groundBody->applyImpulse(-impulse, c.forcePoint - c.groundCom);
}

void WheelSolver::BumpStop(const WheelCollider& w, WheelContact& c, btRigidBody& chassis,
                           const btVector3& predictedDv, float dt) {
  // At full compression the approach along the normal is stopped (and any
  // over-compression pushed out a little each step).
  const float travel = std::max(w.suspensionDistance, 0.0f);
  if (c.raw < travel) return;
  btScalar kn = InvMass(chassis, c, c.normal);
  if (kn <= 0) return;
  const btVector3 rel = ContactVelocity(chassis, c, predictedDv);
  float vn = rel.dot(c.normal);
  float wanted = kBumpStopBias * (c.raw - travel) / dt;
  if (vn >= wanted) return;
  const btVector3 impulse = c.normal * ((wanted - vn) / kn);
  chassis.applyImpulse(impulse, c.rq);
  if (c.groundBody) c.groundBody->applyImpulse(-impulse, c.forcePoint - c.groundCom);
}

void WheelSolver::Friction(WheelCollider& w, WheelContact& c, btRigidBody& chassis, const btVector3& predictedDv,
                           float dt) {
  if (!c.friction) return;
  const btVector3 rel = ContactVelocity(chassis, c, predictedDv);
  // Contact velocity without this wheel's own friction so far.
  const float vx = rel.dot(c.forward) - c.jx / c.mx;
  const float vy = rel.dot(c.side) - c.jy / c.my;
  const float r = c.radius, inertia = c.inertia;

  float jx, jy, spin;
  if (c.sticky) {
    const float peakX = dt * c.gripLoad * w.forwardFriction_.Peak();
    const float peakY = dt * c.gripLoad * w.sidewaysFriction_.Peak();
    jx = Clamp(-c.mx * vx, -peakX, peakX);
    jy = Clamp(-c.my * vy, -peakY, peakY);
    spin = (vx + jx / c.mx) / r;
  } else {
    // Brake and tyre rows of this wheel. The tyre row: the impulse along
    // forward that drives the slip speed (w r - vx) toward zero, at the curve.
    const float brake = std::max(w.brakeTorque, 0.0f) * dt;  // angular impulse capacity
    float slipX = 0.0f, slipY = 0.0f;
    auto tyre = [&](float freeSpin, float kRow, float& slip) {
      const float sigma = freeSpin * r - vx;  // the slip speed itself is the curve's slip
      return std::copysign(
          SolveGrip(w.forwardFriction_, dt * c.gripLoad, std::fabs(sigma) / kRow, std::fabs(sigma), &slip), sigma);
    };
    const float kFree = r * r / inertia + 1.0f / c.mx;
    jx = tyre(c.freeSpin, kFree, slipX);
    spin = c.freeSpin - jx * r / inertia;
    if (brake > 0.0f && spin != 0.0f) {
      // Locked: the brake holds the wheel still against the tyre's torque.
      float lockedSlip;
      float jLocked = tyre(0.0f, 1.0f / c.mx, lockedSlip);
      float hold = inertia * c.freeSpin - jLocked * r;  // brake impulse needed
      if (std::fabs(hold) <= brake) {
        jx = jLocked;
        slipX = lockedSlip;
        spin = 0.0f;
      } else {
        // Slipping brake: full torque against the turning direction.
        float braked = c.freeSpin - std::copysign(brake, hold) / inertia;
        jx = tyre(braked, kFree, slipX);
        spin = braked - jx * r / inertia;
      }
    }
    jy = -std::copysign(SolveGrip(w.sidewaysFriction_, dt * c.gripLoad, std::fabs(vy) * c.my, std::fabs(vy), &slipY),
                        vy);

    // Combined slip: both rows share what the curves give at the combined slip
    // (a spinning or locked tyre has little left for cornering, and the reverse).
    const WheelFrictionCurve& fc = w.forwardFriction_;
    const WheelFrictionCurve& sc = w.sidewaysFriction_;
    const float ex = std::max(fc.extremumSlip, 1e-3f), ey = std::max(sc.extremumSlip, 1e-3f);
    const float rho = std::sqrt((slipX / ex) * (slipX / ex) + (slipY / ey) * (slipY / ey));
    if (rho > 0.0f) {
      const float capX = dt * c.gripLoad * fc.Evaluate(rho * ex);
      const float capY = dt * c.gripLoad * sc.Evaluate(rho * ey);
      float e = 0.0f;
      if (jx != 0.0f) e += capX > 0.0f ? (jx / capX) * (jx / capX) : 2.0f;
      if (jy != 0.0f) e += capY > 0.0f ? (jy / capY) * (jy / capY) : 2.0f;
      if (e > 1.0f) {
        float k = 1.0f / std::sqrt(e);
        spin += jx * (1.0f - k) * r / inertia;
        jx *= k;
        jy *= k;
      }
    }
  }

  const btVector3 delta = c.forward * (jx - c.jx) + c.side * (jy - c.jy);
  chassis.applyImpulse(delta, c.rq);
  if (c.groundBody) c.groundBody->applyImpulse(-delta, c.forcePoint - c.groundCom);
  c.jx = jx;
  c.jy = jy;
  c.spin = spin;
}

void WheelSolver::SolveContacts(WheelCollider* const* wheels, WheelContact* contacts, int count, int passes,
                                btRigidBody& chassis, const btVector3& predictedDv, float dt) {
  for (int k = 0; k < count; ++k) ApplyLoad(contacts[k], chassis, dt);
  for (int k = 0; k < count; ++k) BumpStop(*wheels[k], contacts[k], chassis, predictedDv, dt);
  for (int pass = 0; pass < passes; ++pass)
    for (int k = 0; k < count; ++k) Friction(*wheels[k], contacts[k], chassis, predictedDv, dt);
  for (int k = 0; k < count; ++k) Finish(*wheels[k], contacts[k], chassis, predictedDv, dt);
}

void WheelSolver::Finish(WheelCollider& w, const WheelContact& c, const btRigidBody& chassis,
                         const btVector3& predictedDv, float dt) {
  const btVector3 rel = ContactVelocity(chassis, c, predictedDv);
  const float vx = rel.dot(c.forward), vy = rel.dot(c.side);
  w.angularVelocity_ = c.spin;
  w.compression_ = c.compression;
  w.grounded_ = true;
  w.hit_.point = FromBt(c.point);
  w.hit_.normal = FromBt(c.normal);
  w.hit_.forwardDir = FromBt(c.forward);
  w.hit_.sidewaysDir = FromBt(c.side);
  w.hit_.force = c.load;
  w.hit_.forwardSlip = c.spin * c.radius - vx;
  w.hit_.sidewaysSlip = vy;
  w.hit_.forwardSpeed = vx;
  w.hit_.collider = c.collider;
  w.spinAngle_ = WrapDegrees(w.spinAngle_ + c.spin * dt * kRad2Deg);
}

}  // namespace engine
