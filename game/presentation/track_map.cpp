/*
 * Projects car positions onto a map picture and moves UI dots there. Each frame walks the laps
 * manager's list once, hands the dots out in order to the cars that can be placed, then hides the
 * leftovers. The player's dot and ring are placed after the loop.
 */
#include "game/presentation/track_map.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"

namespace game {

namespace {

void Place(engine::Image* dot, bool shown, engine::Vec2 at) {
  if (!dot) return;
  if (dot->GetSceneObject().ActiveSelf() != shown) dot->GetSceneObject().SetActive(shown);
  if (auto* rect = dot->GetSceneObject().GetComponent<engine::RectTransform>(); rect && shown) rect->anchoredPosition = at;
}

engine::Color Opaque(engine::Color c) {
  c.a = 1.0f;
  return c;
}

}  // namespace

bool TrackMap::MapPoint(engine::Vec3 world, engine::Vec2& out) const {
  const engine::Camera* cam = camera.Get();
  const engine::RectTransform* rect = surface.Get();
  if (!cam || !rect || cam->orthographicSize <= 0.0f) return false;
  const engine::Transform& t = cam->GetTransform();
  // Measured along the camera's own axes, so a camera turned about the vertical still maps
  // correctly.
  const engine::Vec3 d = world - t.Position();
  // The picture is square: the camera's size covers both half-width and half-height.
  const float u = engine::Dot(d, t.Rotation() * engine::Vec3::Right()) / cam->orthographicSize;
  const float v = engine::Dot(d, t.Rotation() * engine::Vec3::Up()) / cam->orthographicSize;
  // NaN fails every comparison, so it would slip through the range tests without the isfinite
  // checks.
  if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 1.0f || std::fabs(v) > 1.0f) return false;
  const engine::Rect r = rect->ScreenRect();
  // Maps -1..1 onto the rect: u = 0.5 on a surface at x 100, 200 wide, gives 100 + 0.75 * 200 =
  // 250.
  out = {r.x + (0.5f + 0.5f * u) * r.width, r.y + (0.5f + 0.5f * v) * r.height};
  return true;
}

void TrackMap::OnFrame() {
  const LapsManager* laps = LapsManager::instance.Get();
  size_t next = 0;
  bool playerShown = false;
  engine::Vec2 playerAt;
  if (laps)
    for (const auto& h : laps->cars) {
      const CarLaps* car = h.Get();
      engine::Vec2 at;
      if (!car || !MapPoint(car->GetTransform().Position(), at)) continue;
      if (car->isPlayer) {
        playerShown = true;
        playerAt = at;
        if (engine::Image* dot = playerDot.Get()) dot->color = Opaque(car->carColor);
        continue;
      }
      // With more cars than dots the extra ones go unmarked, but the loop goes on because the
      // player may come later.
      if (next >= dots.size()) continue;
      engine::Image* dot = dots[next++].Get();
      if (dot) dot->color = Opaque(car->carColor);
      Place(dot, true, at);
    }
  for (; next < dots.size(); ++next) Place(dots[next].Get(), false, {});
  Place(playerRing.Get(), playerShown, playerAt);
  Place(playerDot.Get(), playerShown, playerAt);
}

}  // namespace game
