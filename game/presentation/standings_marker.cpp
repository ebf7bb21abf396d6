/*
 * Searches the rows each frame for text ending in "YOU", shows or hides the bar to match, then
 * moves it to that row's height and picks a contrasting colour.
 */
#include "game/presentation/standings_marker.h"

#include <string_view>

#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

void StandingsMarker::OnFrame() {
  engine::Image* b = bar.Get();
  if (!b) return;
  const engine::Text* mine = nullptr;
  // Empty handles are skipped, and the last matching row wins.
  for (const auto& h : rows)
    if (const engine::Text* row = h.Get(); row && std::string_view(row->text).ends_with("YOU")) mine = row;
  engine::SceneObject& o = b->GetSceneObject();
  if (o.ActiveSelf() != (mine != nullptr)) o.SetActive(mine != nullptr);
  if (!mine) return;
  const auto* from = mine->GetSceneObject().GetComponent<engine::RectTransform>();
  auto* to = o.GetComponent<engine::RectTransform>();
  if (!from || !to) return;
  to->anchoredPosition.y = from->anchoredPosition.y;
  const engine::Color c = mine->color;
  // Green weighs most: pure blue gives 0.11 and a light bar, pure green 0.59 and a dark one.
  const float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  b->color = luma < 0.45f ? engine::Color(0.95f, 0.95f, 0.92f, 0.85f) : engine::Color(0.0f, 0.0f, 0.0f, 0.8f);
}

}  // namespace game
