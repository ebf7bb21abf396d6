/*
 * Derives world poses from local values on demand and maintains the parent and child links. A
 * composed pose is cached until Moved drops it, along with those below, after a local value or the
 * parent changes. A valid pose implies valid poses on all ancestors, which lets WorldMoved stop at
 * the first dropped one. World-space setters convert into the parent's space and store only local
 * values.
 */
#include "engine/scene/transform.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace engine {

std::atomic<uint64_t> Transform::watchedMoves_{0};

const std::shared_ptr<LifeBlock>& Transform::Life() const { return owner_->Life(); }

const Transform::WorldValues& Transform::ComposeWorld() const {
  if (parent_) {
    const WorldValues& p = parent_->World();
    // With an unrotated parent at x 10 and scale 2, local x 1 gives world x 10 + 2 * 1 = 12.
    world_.position = p.position + p.rotation * Scale(p.scale, localPosition_);
    world_.rotation = p.rotation * localRotation_;
    world_.scale = Scale(p.scale, localScale_);
  } else {
    world_ = {localPosition_, localRotation_, localScale_};
  }
  worldValid_ = true;
  return world_;
}

void Transform::Moved() {
  ++localVersion_;
  if (watchesBelow_) watchedMoves_.fetch_add(1, std::memory_order_relaxed);
  WorldMoved();
}

void Transform::AddWatches(int n) {
  for (Transform* t = this; t; t = t->parent_) t->watchesBelow_ += n;
}

void Transform::WorldMoved() {
  // Already dropped: so is everything below, and no one has read the version since.
  if (!worldValid_) return;
  ++worldVersion_;
  worldValid_ = false;
  for (Transform* child : children_) child->WorldMoved();
}

void Transform::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Moved();
}

void Transform::SetRotation(Quat q) {
  // Solves world = parent * local for the local rotation; normalizing keeps rounding errors from
  // building up.
  localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q;
  Moved();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  // Both from the parent's pose, so one pass over the children will do.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q;
  Moved();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  return Position() + Rotation() * Scale(LossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 s = LossyScale();
  // Undoes TransformPoint in reverse order: offset, rotation, then scale. At x 10 with scale 2 and
  // no rotation, world x 12 gives (12 - 10) / 2 = 1.
  Vec3 r = Rotation().Inverse() * (world - Position());
  // A zero scale flattens its axis and cannot be undone, so that axis gives 0 rather than a
  // division by zero.
  auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  return {div(r.x, s.x), div(r.y, s.y), div(r.z, s.z)};
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
  Vec3 dir = worldTarget - Position();
  if (dir.Normalized() == Vec3::Zero()) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::AngleAxis(degrees, axis);
  SetPosition(point + q * (Position() - point));
  // Rotation() still reads the old value here, as SetPosition changes only the position.
  SetRotation((q * Rotation()).Normalized());
}

void Transform::Rotate(Vec3 eulerDegrees) {
  // Multiplied on the right, so the turn is about the transform's own axes.
  localRotation_ = (localRotation_ * Quat::Euler(eulerDegrees)).Normalized();
  Moved();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // Read before the links change, while the pose still comes from the old parent.
  Vec3 p = Position();
  Quat q = Rotation();
  DetachFromParent();
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    // DetachFromParent took this subtree's watches off the old ancestors; the new ones must count
    // them.
    parent_->AddWatches(watchesBelow_);
  }
  Moved();
  // Only position and rotation are restored. The local scale stays, so the world scale follows the
  // new parent.
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(q);
  }
  owner_->RefreshActiveInHierarchy(parent_ ? parent_->owner_->ActiveInHierarchy() : true);
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  parent_->AddWatches(-watchesBelow_);
  auto& siblings = parent_->children_;
  for (auto it = siblings.begin(); it != siblings.end(); ++it)
    if (*it == this) {
      siblings.erase(it);
      break;
    }
  parent_ = nullptr;
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i] == this) return static_cast<int>(i);
  return 0;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// An empty path gives this transform. Each level takes the first child of that name and never goes
// back: if two children are named A and only the second holds B, "A/B" gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->children_)
      if (child->owner_->Name() == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(current);
}

}  // namespace engine
