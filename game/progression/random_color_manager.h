#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace game {

// The AI cars' paint colours: one list per process, filled once from the paint
// shop's colours; every AI car draws one at random.
class RandomColorManager : public engine::Component {
 public:
  std::vector<engine::Color> colors;
  static engine::Handle<RandomColorManager> instance;

  void OnCreate() override;

  // A random entry of the list; without an instance (logged) a random colour of 0.1..1 per channel.
  static engine::Color getRandomColor();
};

}  // namespace game
