/*
 * Keeps a flat list of owned objects and searches it by name, path or component type. The type
 * searches take objects in list order and, within each, components in their stored order. Results
 * are plain pointers that own nothing and last only as long as what they point to.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_object.h"

namespace engine {

class Runtime;

// Owns its scene objects, in creation order.
class Scene {
 public:
  Scene(Runtime& runtime, std::string name, int buildIndex);
  ~Scene();
  // Objects point back at their scene; deleting the copy also rules out a move, which would leave
  // them with the old address.
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  Runtime& GetRuntime() const { return *runtime_; }

  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
  std::vector<SceneObject*> RootObjects() const;

  // The first active object of that name.
  SceneObject* FindActive(std::string_view name) const;
  // A root object by name, or a path "Root/Child/...".
  SceneObject* FindPath(std::string_view path) const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (!includeInactive && !o->ActiveInHierarchy()) continue;
      // includeInactive lifts both the active and the enabled test; destroyed components are
      // passed over either way.
      for (const auto& c : o->Components())
        if (!c->Destroyed() && (includeInactive || c->Enabled()))
          if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // Appends to out without clearing it.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (!includeInactive && !o->ActiveInHierarchy()) continue;
      for (const auto& c : o->Components())
        if (!c->Destroyed() && (includeInactive || c->Enabled()))
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }

 private:
  friend class Runtime;
  // Moves an object (and its hierarchy) into this scene.
  void Adopt(std::unique_ptr<SceneObject> object);
  std::unique_ptr<SceneObject> Release(SceneObject& object);

  Runtime* runtime_;
  std::string name_;
  int buildIndex_;
  // Held by pointer, so object references stay valid when the vector grows.
  std::vector<std::unique_ptr<SceneObject>> objects_;
};

}  // namespace engine
