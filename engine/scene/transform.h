#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
struct LifeBlock;

// Position, rotation and scale of a scene object, relative to its parent.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& GetSceneObject() const { return *owner_; }
  // A transform lives and dies with its object, so handles to it watch the object.
  const std::shared_ptr<LifeBlock>& Life() const;

  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Moved();
  }
  void SetLocalRotation(Quat q) {
    localRotation_ = q;
    Moved();
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Moved();
  }
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }

  // World pose (composed from the parent's and cached until something above or here changes).
  Vec3 Position() const { return World().position; }
  Quat Rotation() const { return World().rotation; }
  Vec3 LossyScale() const { return World().scale; }
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetPositionAndRotation(Vec3 p, Quat q);
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

  void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::Up());
  void LookAt(const Transform& target, Vec3 worldUp = Vec3::Up()) { LookAt(target.Position(), worldUp); }
  // Turns about an axis through a world point, moving the position with it.
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void Rotate(Vec3 eulerDegrees);  // in local space
  void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform& Child(int index) const { return *children_.at(index); }
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform& Root();
  // A child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;

  // Grows whenever the world pose may have changed (a local value here or on an
  // ancestor, or the parent), so a reader can skip objects that stayed put.
  uint64_t WorldVersion() const {
    World();  // a version once read is bumped by the next move (a dropped pose stops the move)
    return worldVersion_;
  }
  // Grows whenever a local value here or the parent changes (not when an ancestor
  // moves), so a reader can tell this transform's own values stayed as they were.
  uint64_t LocalVersion() const { return localVersion_; }

  // Watchers outside the scene (the physics world's static colliders) that would
  // rather hear of a move than look at each of their transforms every step.
  void Watch() { AddWatches(1); }
  void Unwatch() { AddWatches(-1); }
  // Grows whenever the world pose of a watched transform may have changed (one count
  // for all transforms), so a watcher that sees it unchanged knows none of its own moved.
  static uint64_t WatchedMoves() { return watchedMoves_.load(std::memory_order_relaxed); }

 private:
  friend class SceneObject;
  friend class Runtime;
  struct WorldValues {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
  };
  // Read far more often than anything moves: the cached pose is at hand inline.
  const WorldValues& World() const { return worldValid_ ? world_ : ComposeWorld(); }
  const WorldValues& ComposeWorld() const;
  // A local value or the parent changed: bumps the local version, then WorldMoved.
  void Moved();
  // Drops the cached world pose of this transform and everything below it, and bumps their world versions.
  void WorldMoved();
  void DetachFromParent();
  // Watches here and below are counted on every ancestor too, so a move tells at its
  // start whether it moves a watched transform, without a look at each one it moves.
  void AddWatches(int n);
  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  mutable WorldValues world_;
  mutable bool worldValid_ = false;
  int watchesBelow_ = 0;  // watches on this transform and on all below it
  uint64_t worldVersion_ = 0;
  uint64_t localVersion_ = 0;
  static std::atomic<uint64_t> watchedMoves_;
};

}  // namespace engine
