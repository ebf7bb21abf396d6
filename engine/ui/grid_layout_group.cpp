/*
 * Turns a child's running index into a cell centre and shifts the child's subtree by the
 * difference from where it stands, so repeated runs do not add up.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/layout_shift.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Vec2 GridLayoutGroup::CellCentre(int index) const {
  const auto* own = GetGameObject().GetComponent<RectTransform>();
  if (!own) return {};
  // Zero or negative column counts act as one, which keeps the division below valid.
  const int cols = std::max(columns, 1);
  const float left = own->anchoredPosition.x - own->pivot.x * own->size.x;
  const float top = own->anchoredPosition.y + (1.0f - own->pivot.y) * own->size.y;
  // With 4 columns, index 5 is row 1, column 1; its x centre is left + 108 + 50 by default.
  const int row = index / cols, col = index % cols;
  return {left + col * (cellSize.x + spacing.x) + 0.5f * cellSize.x,
          top - row * (cellSize.y + spacing.y) - 0.5f * cellSize.y};
}

void GridLayoutGroup::Arrange() {
  if (!GetGameObject().GetComponent<RectTransform>()) return;
  int index = 0;
  for (Transform* child : GetTransform().Children()) {
    GameObject& o = child->GetGameObject();
    auto* rect = o.GetComponent<RectTransform>();
    // Skipped children use up no index, so they leave no empty cell.
    if (!rect || !o.ActiveSelf()) continue;
    const Vec2 centre = CellCentre(index++);
    // Where the pivot must sit for the rectangle's centre to be the cell's.
    const Vec2 wanted{centre.x + (rect->pivot.x - 0.5f) * rect->size.x, centre.y + (rect->pivot.y - 0.5f) * rect->size.y};
    const Vec2 delta = wanted - rect->anchoredPosition;
    if (delta.x != 0.0f || delta.y != 0.0f) ShiftSubtree(*child, delta);
  }
}

}  // namespace engine
