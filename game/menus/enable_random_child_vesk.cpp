#include "game/menus/enable_random_child_vesk.h"

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void EnableRandomChildVESK::OnCreate() {
  if (rootTransforms.empty()) rootTransforms.emplace_back(&GetTransform());
  for (int index = 0; index < static_cast<int>(rootTransforms.size()); ++index) {
    const engine::Transform* root = rootTransforms[static_cast<size_t>(index)].Get();
    if (!root) continue;
    // Range's top is exclusive and it returns the bottom for an empty range, so a
    // single child gives 0 and the last child of a larger root never comes up.
    const int i = GetRuntime().GetRandom().Range(0, root->ChildCount() - 1);
    SetChild(index, i);
  }
}

void EnableRandomChildVESK::SetChild(int tranformIndex, int i) {
  if (tranformIndex < 0 || tranformIndex >= static_cast<int>(rootTransforms.size())) return;
  const engine::Transform* root = rootTransforms[static_cast<size_t>(tranformIndex)].Get();
  if (!root || i < 0 || i >= root->ChildCount()) return;
  root->Child(i).GetSceneObject().SetActive(true);
}

}  // namespace game
