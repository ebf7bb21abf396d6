#pragma once
// Shared by the physics sources only: Bullet conversions, the per-component
// state the world keeps, and the transform helpers.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/static_neighbourhood.h"
#include "engine/scene/transform.h"

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// Collision filter groups. Triggers never pair with static geometry; body
// triggers (a trigger collider on a rigid body) have a group of their own so
// static triggers can see them without static-static pairs.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupStaticTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kGroupBodyTrigger = 64;
constexpr int kTriggerGroups = kGroupStaticTrigger | kGroupBodyTrigger;

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kKindNone = 0, kKindStatic = 1, kKindBodyTrigger = 2, kKindBody = 3 };

// Friction 0.6 for every pair of objects: Bullet multiplies the two values.
constexpr float kObjectFriction = 0.7745967f;

// World position, rotation and scale of a transform, composed root first.
// The one place the physics layer reads world poses, so comparisons are exact.
void WorldPose(const Transform& t, Vec3& position, Quat& rotation, Vec3* scale = nullptr);

// Local position/rotation/scale of every transform from `from` up to (not
// including) `stopAt`: tells whether anything between them moved.
struct ChainCache {
  static constexpr int kMax = 6;
  int length = -1;  // -1: not captured; kMax + 1: too deep, always changed
  Vec3 pos[kMax];
  Quat rot[kMax];
  Vec3 scale[kMax];
  // Which transform and local version each level was read from: while all are the
  // same, no value can have changed and none needs comparing.
  const Transform* at[kMax];
  uint64_t version[kMax];
  // True when the chain differs from the stored one (and stores the new one).
  // Without `trustVersions` every value is compared (the reference path).
  bool Update(const Transform* from, const Transform* stopAt, bool trustVersions = true);
  void Invalidate() { length = -1; }
};

enum class ColliderKind { Box, Mesh };

struct ColliderState {
  ColliderKind kind = ColliderKind::Box;
  bool registered = false;
  int slot = -1;
  uint32_t serial = 0;
  Rigidbody* body = nullptr;  // attachment, resolved at flush
  int childIndex = -1;        // position in the body's compound
  bool trigger = false;       // the flag the Bullet objects were built with

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static colliders and body triggers
  bool inWorld = false;
  // Mesh data Bullet points into (own copy, scaled).
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;

  // Values the shape was built from.
  Vec3 builtCenter;
  Vec3 builtSize;
  Vec3 builtScale;
  int builtMeshVersion = -1;

  // Static: last world pose applied, and the transform's version it was checked at.
  Vec3 lastPos;
  Quat lastRot;
  uint64_t syncedVersion = UINT64_MAX;
  Transform* watched = nullptr;  // the transform this static collider watches, while it is one
  // Attached: pose relative to the body's object frame (unscaled), centre included.
  btTransform relToObject = btTransform::getIdentity();
  ChainCache chain;
};

// Per wheel on a body: where it sits relative to the body's object frame.
struct WheelLink {
  WheelCollider* wheel = nullptr;
  Vec3 relPos;    // wheel object origin
  Quat relRot;    // wheel object rotation
  Vec3 relScale = Vec3::One();
  ChainCache chain;
};

struct BodyState {
  bool registered = false;
  int slot = -1;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> emptyShape;
  btCollisionShape* shape = nullptr;  // compound, the only child's shape, or empty
  bool shapeDirty = true;
  bool inWorld = false;

  std::vector<Collider*> children;  // solid colliders, compound order
  std::vector<Collider*> triggers;  // trigger colliders riding on this body
  std::vector<WheelLink> wheels;
  // The wheels' share of the mass, and what it was worked out from (the same each
  // step unless a wheel, the centre of mass or the mass changes).
  struct SprungSplit {
    static constexpr int kMax = 32;
    int count = -1;
    float mass = 0.0f;
    float x[kMax], z[kMax], share[kMax];
  } sprung;
  // The statics near the body, gathered by its wheel step (made on the first) and
  // read by the pair shortcuts.
  std::unique_ptr<NearbyStatics> nearbyStatics;

  // Centre-of-mass frame in the object frame (unscaled). Bullet's body frame.
  btTransform comLocal = btTransform::getIdentity();
  btVector3 unitInertia{1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f};  // per kg
  Vec3 shapeCom;  // from the colliders
  bool customCom = false;
  Vec3 customComValue;

  // Field values applied to Bullet.
  float appliedMass = -1.0f;
  bool appliedKinematic = false;
  bool appliedGravity = true;

  // Object pose last written to (or read from) the transform.
  Vec3 lastPos;
  Quat lastRot;
  // The transform's world version when lastPos/lastRot were read from it: while it
  // stays, the transform's world pose is that one to the bit and needs no composing.
  static constexpr uint64_t kPoseNotRead = UINT64_MAX;
  uint64_t lastPoseVersion = kPoseNotRead;

  bool hasMovePos = false, hasMoveRot = false;
  Vec3 movePos;
  Quat moveRot;

  // Collected for the next step.
  btVector3 force{0, 0, 0};
  btVector3 torque{0, 0, 0};
  btVector3 impulse{0, 0, 0};
  btVector3 angularImpulse{0, 0, 0};
  btVector3 acceleration{0, 0, 0};
  btVector3 angularAcceleration{0, 0, 0};
  btVector3 deltaV{0, 0, 0};
  btVector3 deltaW{0, 0, 0};

  // Kept while there is no Bullet body.
  Vec3 pendingVelocity;
  Vec3 pendingAngularVelocity;
};

// Both run for every body, collider and wheel each step: inline.
inline void WorldPose(const Transform& t, Vec3& position, Quat& rotation, Vec3* scale) {
  const Transform* chain[64];
  int n = 0;
  for (const Transform* p = &t; p && n < 64; p = p->Parent()) chain[n++] = p;
  Vec3 pos;
  Quat rot;
  Vec3 sc = Vec3::One();
  for (int i = n - 1; i >= 0; --i) {
    pos = pos + rot * Scale(sc, chain[i]->LocalPosition());
    rot = rot * chain[i]->LocalRotation();
    sc = Scale(sc, chain[i]->LocalScale());
  }
  position = pos;
  rotation = rot;
  if (scale) *scale = sc;
}

inline bool ChainCache::Update(const Transform* from, const Transform* stopAt, bool trustVersions) {
  int n = 0;
  bool same = trustVersions && length >= 0;
  for (const Transform* t = from; same && t && t != stopAt; t = t->Parent(), ++n)
    same = n < length && n < kMax && at[n] == t && version[n] == t->LocalVersion();
  if (same && n == length) return false;
  n = 0;
  bool changed = false;
  for (const Transform* t = from; t && t != stopAt; t = t->Parent()) {
    if (n >= kMax) {
      length = kMax + 1;
      return true;
    }
    Vec3 p = t->LocalPosition(), s = t->LocalScale();
    Quat q = t->LocalRotation();
    if (n >= length || !(pos[n] == p) || !(rot[n] == q) || !(scale[n] == s)) {
      changed = true;
      pos[n] = p;
      rot[n] = q;
      scale[n] = s;
    }
    at[n] = t;
    version[n] = t->LocalVersion();
    ++n;
  }
  if (n != length) changed = true;
  length = n;
  return changed;
}

// The registered rigid body a collider or wheel belongs to: the nearest one on
// its object or a parent. Mesh colliders never join a body.
Rigidbody* FindAttachedBody(const Transform& from);

}  // namespace engine
