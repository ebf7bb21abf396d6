#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

// Lays the active children of its object out in cells of `cellSize`, `columns` to a
// row, rows top to bottom from its own rectangle's upper-left corner. Each child is
// centred in its cell and its whole subtree moves with it (labels on a button follow).
class GridLayout : public Component {
 public:
  Vec2 cellSize{100.0f, 100.0f};
  Vec2 spacing{8.0f, 8.0f};
  int columns = 4;  // at least 1

  void OnCreate() override { Arrange(); }
  void OnAfterFrame() override { Arrange(); }
  void Arrange();
  // Centre of cell `index` in screen pixels.
  Vec2 CellCentre(int index) const;
};

}  // namespace engine
