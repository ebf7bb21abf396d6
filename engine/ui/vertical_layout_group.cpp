/*
 * Stacks active children downward from the object's top edge, and supplies the subtree shift that
 * moves them.
 */
#include "engine/ui/vertical_layout_group.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/layout_shift.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void ShiftSubtree(Transform& t, Vec2 delta) {
  // Positions are screen positions, so every descendant needs the same delta; the walk continues
  // through objects without a rectangle.
  if (auto* rect = t.GetSceneObject().GetComponent<RectTransform>()) rect->anchoredPosition = rect->anchoredPosition + delta;
  for (Transform* child : t.Children()) ShiftSubtree(*child, delta);
}

void VerticalLayoutGroup::Arrange() {
  auto* own = GetSceneObject().GetComponent<RectTransform>();
  if (!own) return;
  float top = own->anchoredPosition.y + (1.0f - own->pivot.y) * own->size.y;
  for (Transform* child : GetTransform().Children()) {
    SceneObject& o = child->GetSceneObject();
    auto* rect = o.GetComponent<RectTransform>();
    if (!rect || !o.ActiveSelf()) continue;
    // With top 500, height 40 and pivot 0.5 the child sits at 480; at spacing 4 the next top is
    // 456.
    Vec2 wanted{own->anchoredPosition.x, top - (1.0f - rect->pivot.y) * rect->size.y};
    Vec2 delta = wanted - rect->anchoredPosition;
    if (delta.x != 0.0f || delta.y != 0.0f) ShiftSubtree(*child, delta);
    top -= rect->size.y + spacing;
  }
}

}  // namespace engine
