#pragma once
#include <memory>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class Material;
}

namespace game {

// Paints a material every frame with one of eight fixed colours, chosen by the
// stored "CarColor" index; any other index leaves the material as it is.
class CarCustomizationLoader : public engine::Component {
 public:
  std::shared_ptr<engine::Material> carMaterial;
  int whichColor = 0;
  engine::Color color0, color1, color2, color3, color4, color5, color6, color7;

  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace game
