#pragma once
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace game {

// Shows one randomly drawn child of each root (the scene keeps the others inactive).
// The draw excludes each root's last child.
class EnableRandomChildVESK : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Transform>> rootTransforms;

  void OnCreate() override;
  // Activates child i of root number tranformIndex; out-of-range indices do nothing.
  void SetChild(int tranformIndex, int i);
};

}  // namespace game
