#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

// Stacks the rectangles of its object's active children top to bottom, starting
// at its own rectangle's top edge: each child's whole subtree moves with it, so
// rows built from a template line up wherever they were made.
class VerticalLayoutGroup : public Component {
 public:
  float spacing = 4.0f;

  void OnAfterFrame() override { Arrange(); }
  void Arrange();
};

}  // namespace engine
