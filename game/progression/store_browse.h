#pragma once
// Helpers shared by the store screens that show one item of a list at a time.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace game::store_browse {

// Shows or hides the item at index; an index outside the list or a destroyed item is skipped.
void SetShown(const std::vector<engine::Handle<engine::Transform>>& items, int index, bool shown);

// The next (right) or previous index, wrapping at both ends; count > 0.
int Step(int index, int count, bool right);

// A stored index inside 0..count-1 as it is; any other gives 0 with an error line naming the key.
int CheckedIndex(int stored, int count, std::string_view key);

// Direct children of a parent, in child order.
std::vector<engine::Handle<engine::Transform>> Children(const engine::Transform* parent);

}  // namespace game::store_browse
