/*
 * Places the object's active children into grid cells, row by row: Arrange asks CellCentre for
 * each target and shifts the child's subtree by the difference.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/ui/layout_shift.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Vec2 GridLayout::CellCentre(int index) const {
  const auto* own = GetSceneObject().GetComponent<RectTransform>();
  if (!own) return {};
  const int cols = std::max(columns, 1);
  const float left = own->anchoredPosition.x - own->pivot.x * own->size.x;
  const float top = own->anchoredPosition.y + (1.0f - own->pivot.y) * own->size.y;
  const int row = index / cols, col = index % cols;
  // With the default sizes and 4 columns, index 5 is row 1, column 1, so its centre lies 108 + 50
  // = 158 right of and below the corner.
  return {left + col * (cellSize.x + spacing.x) + 0.5f * cellSize.x,
          top - row * (cellSize.y + spacing.y) - 0.5f * cellSize.y};
}

void GridLayout::Arrange() {
  if (!GetSceneObject().GetComponent<RectTransform>()) return;
  int index = 0;
  for (Transform* child : GetTransform().Children()) {
    SceneObject& o = child->GetSceneObject();
    auto* rect = o.GetComponent<RectTransform>();
    if (!rect || !o.ActiveSelf()) continue;
    // The index advances only for placed children, so inactive ones leave no gap.
    const Vec2 centre = CellCentre(index++);
    // Where the pivot must sit for the rectangle's centre to be the cell's.
    const Vec2 wanted{centre.x + (rect->pivot.x - 0.5f) * rect->size.x, centre.y + (rect->pivot.y - 0.5f) * rect->size.y};
    const Vec2 delta = wanted - rect->anchoredPosition;
    if (delta.x != 0.0f || delta.y != 0.0f) ShiftSubtree(*child, delta);
  }
}

}  // namespace engine
