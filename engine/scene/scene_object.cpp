/*
 * Attaches components, keeps the active state and passes messages up the parent chain. An object
 * is active in the hierarchy when its own flag and those of its ancestors are set. That result is
 * cached, so SetActive and Transform::SetParent push changes down the tree.
 */
#include "engine/scene/scene_object.h"

#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::Attach(std::unique_ptr<Component> component) {
  component->sceneObject_ = this;
  Component& c = *component;
  components_.push_back(std::move(component));
  // Comes last, as the runtime may create the component at once.
  scene_->GetRuntime().OnComponentAdded(c);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* parent = transform_.Parent();
  RefreshActiveInHierarchy(parent ? parent->GetSceneObject().ActiveInHierarchy() : true);
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    // Stored before the call, so the runtime reads the new state.
    activeInHierarchy_ = now;
    scene_->GetRuntime().OnActiveChanged(*this);
  }
  for (Transform* child : transform_.Children()) child->GetSceneObject().RefreshActiveInHierarchy(now);
}

void SceneObject::SendMessageUpwards(std::string_view name, MessageArg arg) {
  for (Transform* t = &transform_; t; t = t->Parent()) {
    SceneObject& o = t->GetSceneObject();
    // Index loop: a handler may add components.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      if (c->Created() && !c->Destroyed()) c->OnMessage(name, arg);
    }
  }
}

}  // namespace engine
