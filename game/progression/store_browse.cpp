/*
 * Stateless steps for browsing a list: the caller owns the list and the index, hides the old item,
 * takes the new index and shows that item.
 */
#include "game/progression/store_browse.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace game::store_browse {

void SetShown(const std::vector<engine::Handle<engine::Transform>>& items, int index, bool shown) {
  if (index < 0 || index >= static_cast<int>(items.size()) || !items[index]) return;
  items[index]->GetSceneObject().SetActive(shown);
}

int Step(int index, int count, bool right) {
  // An index already outside the list restarts at 0 instead of wrapping. With 4 items, 3 steps
  // right to 0 and 0 steps left to 3, but 9 gives 0 either way.
  if (index < 0 || index >= count) return 0;
  if (right) return index + 1 >= count ? 0 : index + 1;
  return index - 1 < 0 ? count - 1 : index - 1;
}

int CheckedIndex(int stored, int count, std::string_view key) {
  if (stored >= 0 && stored < count) return stored;
  engine::Log::Error("Stored index " + std::to_string(stored) + " of \"" + std::string(key) + "\" is outside its " +
                     std::to_string(count) + " entries; showing entry 0");
  return 0;
}

std::vector<engine::Handle<engine::Transform>> Children(const engine::Transform* parent) {
  std::vector<engine::Handle<engine::Transform>> out;
  if (parent)
    for (engine::Transform* child : parent->Children()) out.emplace_back(child);
  return out;
}

}  // namespace game::store_browse
