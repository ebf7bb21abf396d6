/*
 * Pairs a template, held by plain pointer and null until set, with a handle for the menu object.
 */
#pragma once
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/object.h"
#include "engine/scene/resources.h"

namespace game {

// Instantiates the menu template once, when created.
class Menu : public engine::Component {
 public:
  const engine::Template* prefabMenu = nullptr;

  void OnCreate() override;

  // Returned by const reference, so callers cannot point the handle elsewhere.
  const engine::Handle<engine::SceneObject>& InstMenuUI() const { return instMenuUI; }

 private:
  engine::Handle<engine::SceneObject> instMenuUI;
};

}  // namespace game
