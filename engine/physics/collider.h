#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
class Transform;
struct ColliderState;

// Base of the shapes. Without a rigid body on its object or a parent it is
// static; moving its transform by code moves it. A trigger reports enter
// events and exerts no force; ray casts ignore triggers.
// The shape's fields are set through setters, which tell the world: it looks
// at static colliders only when one was set or a transform of theirs moved.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  // The rigid body this collider is part of, or null when static.
  Rigidbody* GetRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // A shape field was set: the world looks again before its next step.
  void FieldSet();
  PhysicsWorld* world_ = nullptr;

 private:
  friend class PhysicsWorld;
  friend Rigidbody* FindAttachedBody(const Transform& from);
  bool isTrigger_ = false;
  std::unique_ptr<ColliderState> state_;
};

// A box in the object's local axes (scaled by the object's scale).
class BoxCollider : public Collider {
 public:
  Vec3 Center() const { return center_; }
  Vec3 Size() const { return size_; }
  void SetCenter(Vec3 center);
  void SetSize(Vec3 size);

 private:
  Vec3 center_;
  Vec3 size_ = Vec3::One();
};

// A static triangle mesh (roads, terrain). Vertices and indices are in the
// object's local space, three indices per triangle. A mesh collider never
// joins a rigid body: it stays static and follows its transform.
class MeshCollider : public Collider {
 public:
  // Copies the mesh; the shape is rebuilt before the next step or ray cast.
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<int>& Indices() const { return indices_; }
  int TriangleCount() const { return static_cast<int>(indices_.size() / 3); }

 private:
  friend class PhysicsWorld;
  std::vector<Vec3> vertices_;
  std::vector<int> indices_;
  int meshVersion_ = 0;
};

}  // namespace engine
