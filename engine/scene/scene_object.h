#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/message.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

// A scene object: name, tag, active flag, a transform and its components.
class SceneObject : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Deactivating sends on-disable to enabled components and ends their routines.
  void SetActive(bool active);

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  Scene& GetScene() const { return *scene_; }
  bool MarkedForDestroy() const { return destroyAt_ >= 0.0; }

  // Adds a component. Outside a build scope it is created (and enabled) at once;
  // inside one, when the scope closes, so the builder can set its fields first.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    owned->hooks_ = Component::HooksOf<T>();
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->Destroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->Destroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children())
      if (auto* t = child->GetSceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (!c->Destroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.Children())
      child->GetSceneObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
      if (auto* c = t->GetSceneObject().GetComponent<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Calls the handler of that name on every component of this object and its ancestors.
  void SendMessageUpwards(std::string_view name, MessageArg arg = {});

 private:
  friend class Runtime;
  friend class Scene;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy(bool parentActive);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  double destroyAt_ = -1.0;  // game time of a requested destroy
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
