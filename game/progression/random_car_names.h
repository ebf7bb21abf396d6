#pragma once
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
}

namespace game {

// Display names for the AI cars of a race; each name is handed out once per scene.
class RandomCarNames : public engine::Component {
 public:
  std::vector<std::string> names;
  static engine::Handle<RandomCarNames> instance;

  void OnCreate() override;

  // Renames the car to a name drawn from the list and takes that name off the list.
  // Once the list is spent a car keeps its own name, numbered if another car has it.
  static void GetRandomName(engine::SceneObject& car);

 private:
  std::vector<std::string> given_;  // every name handed out or kept so far
};

}  // namespace game
