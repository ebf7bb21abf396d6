/*
 * Ties colliders to the physics world: enabling registers one, while disabling, destroying or
 * deleting it unregisters it. Setters store their value first, then notify the world if there is
 * one.
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace engine {

Rigidbody* FindAttachedBody(const Transform& from) {
  for (const Transform* t = &from; t; t = t->Parent()) {
    // The search starts at the object itself, so the nearest body wins. Destroyed or unregistered
    // bodies are passed over and the climb goes on.
    for (const auto& c : t->GetSceneObject().Components()) {
      auto* body = dynamic_cast<Rigidbody*>(c.get());
      if (body && !body->Destroyed() && body->state_ && body->state_->registered) return body;
    }
  }
  return nullptr;
}

Collider::Collider() : state_(std::make_unique<ColliderState>()) {}

Collider::~Collider() {
  if (world_) world_->Unregister(*this);
}

void Collider::OnEnable() { GetRuntime().Service<PhysicsWorld>().Register(*this); }

void Collider::OnDisable() {
  if (world_) world_->Unregister(*this);
}

void Collider::OnDestroy() {
  if (world_) world_->Unregister(*this);
}

Rigidbody* Collider::GetRigidbody() const {
  // Meshes answer null before the search, even under a parent with a body.
  if (state_->kind == ColliderKind::Mesh || dynamic_cast<const MeshCollider*>(this)) return nullptr;
  return FindAttachedBody(GetTransform());
}

void Collider::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  FieldSet();
}

void Collider::FieldSet() {
  // Without a world the new value simply stays in its field.
  if (world_) world_->ColliderFieldSet();
}

void BoxCollider::SetCenter(Vec3 center) {
  center_ = center;
  FieldSet();
}

void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  FieldSet();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // Goes up on every call, even for identical data, so a stored number reveals an older mesh.
  ++meshVersion_;
  if (world_) world_->MarkDirty();
}

}  // namespace engine
