#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

// Tyre force per unit load against slip: rises to the extremum, falls to the
// asymptote and stays there, all scaled by stiffness. A value record.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;

  // Force per unit load at |slip| (stiffness included). Inline: the tyre
  // solver evaluates it several times per wheel and step.
  float Evaluate(float slip) const {
    float z = std::fabs(slip);
    float xe = extremumSlip, xa = std::max(asymptoteSlip, extremumSlip);
    float y;
    if (xe <= 0.0f) {
      y = z <= xa ? extremumValue : asymptoteValue;
      if (z == 0.0f) y = 0.0f;
    } else if (z < xe) {
      float q = z / xe;
      y = extremumValue * q * (2.0f - q);
    } else if (z < xa) {
      float p = (z - xe) / (xa - xe);
      y = extremumValue + (asymptoteValue - extremumValue) * p * p * (3.0f - 2.0f * p);
    } else {
      y = asymptoteValue;
    }
    return std::max(0.0f, y * stiffness);
  }
  // Highest value of the curve (stiffness included).
  float Peak() const { return std::max(0.0f, std::max(extremumValue, asymptoteValue) * stiffness); }
};

struct JointSpring {
  float spring = 35000.0f;     // N/m
  float damper = 4500.0f;      // N s/m
  float targetPosition = 0.5f; // 0 = full extension, 1 = full compression
};

struct WheelHit {
  Vec3 point;
  Vec3 normal;
  Vec3 forwardDir;
  Vec3 sidewaysDir;
  float force = 0.0f;         // suspension load, N
  // Slips are slip speeds in m/s: what the tread scrubs over the ground.
  float forwardSlip = 0.0f;   // tread speed minus ground speed along forwardDir; positive = wheelspin
  float sidewaysSlip = 0.0f;  // along sidewaysDir, positive = sliding toward the wheel's right
  float forwardSpeed = 0.0f;  // the contact's speed over the ground along forwardDir
  Collider* collider = nullptr;

  // The slide angle in radians. The rolling speed counts at least 1 m/s more, so a
  // wheel at walking pace, pushed sideways a little, does not read as sliding.
  float SlipAngle() const { return std::atan(sidewaysSlip / (std::fabs(forwardSpeed) + 1.0f)); }
  // The forward slip over the faster of ground and tread speed (+ 0.1 m/s): 1 for a
  // wheel locked at speed, near 1 for one spinning up from standstill.
  float SlipRatio() const {
    return forwardSlip / (std::max(std::fabs(forwardSpeed), std::fabs(forwardSpeed + forwardSlip)) + 0.1f);
  }
};

// A ray-cast suspension wheel on the rigid body of its object or a parent.
// The model (slips, curve, impulses) is written down in docs/wheel_collider.md.
// Its own transform is not moved: read GetWorldPose for the visual wheel.
class WheelCollider : public Component {
 public:
  WheelCollider();
  ~WheelCollider() override;

  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  JointSpring suspensionSpring;
  float wheelDampingRate = 0.25f;
  float mass = 20.0f;
  float forceAppPointDistance = 0.0f;  // up from the contact point at rest
  Vec3 center;                         // wheel centre at full compression, local
  float motorTorque = 0.0f;            // N m, positive drives forward
  float brakeTorque = 0.0f;            // N m, >= 0
  float steerAngle = 0.0f;             // degrees, positive turns right

  WheelFrictionCurve ForwardFriction() const { return forwardFriction_; }
  void SetForwardFriction(const WheelFrictionCurve& curve) { forwardFriction_ = curve; }
  WheelFrictionCurve SidewaysFriction() const { return sidewaysFriction_; }
  void SetSidewaysFriction(const WheelFrictionCurve& curve) { sidewaysFriction_ = curve; }

  // Revolutions per minute, negative when turning backwards.
  float Rpm() const;
  bool IsGrounded() const { return grounded_; }
  bool GetGroundHit(WheelHit& hit) const;
  // The last step's contact without the copy; null while in the air.
  const WheelHit* GroundHit() const { return grounded_ ? &hit_ : nullptr; }
  // Centre and rotation of the visual wheel (full droop in the air).
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  // Share of the body's mass this wheel carries, kg.
  float SprungMass() const { return sprungMass_; }
  Rigidbody* AttachedRigidbody() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct WheelSolver;

  PhysicsWorld* world_ = nullptr;
  Rigidbody* body_ = nullptr;
  int worldIndex_ = -1;

  WheelFrictionCurve forwardFriction_{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

  // State.
  float angularVelocity_ = 0.0f;  // rad/s, positive rolls forward
  float spinAngle_ = 0.0f;        // degrees
  float compression_ = 0.0f;      // m, 0..suspensionDistance
  float sprungMass_ = 0.0f;
  float stickyTime_ = 0.0f;       // seconds spent nearly still with no drive
  bool grounded_ = false;
  WheelHit hit_;
  // Wheel centre and the wheel frame (without steer and spin) after the last
  // step, in the body object's frame.
  Vec3 posePosition_;
  Quat poseFrame_;
  bool hasPose_ = false;
  // The wheel centre and up axis in the body object's frame, and the link pose
  // and centre they were worked out from (compared bit for bit each step).
  struct LocalSource {
    Vec3 linkPos, linkScale, centre;
    Quat linkRot;
  };
  LocalSource localSource_;
  Vec3 localCentre_, localUp_;
  bool hasLocal_ = false;
  // The turn about the wheel's up axis for steerTurnAngle_ degrees (NaN: none yet).
  float steerTurnAngle_ = std::numeric_limits<float>::quiet_NaN();
  Quat steerTurn_;
};

}  // namespace engine
