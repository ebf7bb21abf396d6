/*
 * Creates objects, finds them by name or path, and moves their ownership in and out of the scene.
 * The list is flat: children sit in it beside the roots, so nesting is read from the transforms.
 * Name searches return the first match in list order.
 */
#include "engine/scene/scene.h"

#include "engine/scene/runtime.h"

namespace engine {

Scene::Scene(Runtime& runtime, std::string name, int buildIndex)
    : runtime_(&runtime), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  // Keeps the local values, and makes the object inactive in the hierarchy if the parent is.
  if (parent) o.GetTransform().SetParent(parent, false);
  return o;
}

std::vector<SceneObject*> Scene::RootObjects() const {
  std::vector<SceneObject*> roots;
  for (const auto& o : objects_)
    if (!o->GetTransform().Parent()) roots.push_back(o.get());
  return roots;
}

SceneObject* Scene::FindActive(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->ActiveInHierarchy() && o->Name() == name) return o.get();
  return nullptr;
}

SceneObject* Scene::FindPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->GetTransform().Parent() || o->Name() != rootName) continue;
    if (slash == std::string_view::npos) return o.get();
    // A miss goes on to the next root, as several may share a name.
    if (Transform* t = o->GetTransform().Find(path.substr(slash + 1))) return &t->GetSceneObject();
  }
  return nullptr;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
  object->scene_ = this;
  objects_.push_back(std::move(object));
}

std::unique_ptr<SceneObject> Scene::Release(SceneObject& object) {
  for (auto it = objects_.begin(); it != objects_.end(); ++it)
    if (it->get() == &object) {
      // Moved out first, as erasing the entry would destroy the object.
      std::unique_ptr<SceneObject> owned = std::move(*it);
      objects_.erase(it);
      return owned;
    }
  return nullptr;
}

}  // namespace engine
