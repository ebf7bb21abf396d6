#pragma once
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace engine {
class Material;
}

namespace game {

// On every car model the character store shows: names the car's paint material,
// and loads a scene once the saved progress is safely on disk.
class CarCustomization : public engine::Component {
 public:
  std::shared_ptr<engine::Material> carMaterial;

  void LoadLevel(std::string thelevel);

 private:
  engine::Routine LoadLevelWithSave(std::string levelToLoad);
};

}  // namespace game
