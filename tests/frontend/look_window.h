#pragma once
// The small window the look tests draw the race into, and their frame step.
namespace look_window {
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 360;
inline constexpr float kDt = 1.0f / 60.0f;
}  // namespace look_window

#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "frontend/touch_controls.h"

namespace look_window {

// The drawn widgets of a scene (active images, surfaces and labels) that a phone's
// driving pads would cover, by name.
inline std::vector<std::string> UnderTouchPads(engine::Scene& scene) {
  frontend::TouchControls pads;
  pads.Layout(1920.0f, 1080.0f);
  std::vector<engine::Graphic*> graphics;
  scene.FindObjectsOfType(graphics);
  std::vector<std::string> covered;
  for (const engine::Graphic* g : graphics) {
    const auto* rect = g->GetSceneObject().GetComponent<engine::RectTransform>();
    if (!rect || !g->GetSceneObject().ActiveInHierarchy() || !g->IsEnabledInScene()) continue;
    const engine::Rect r = rect->ScreenRect();
    for (int p = 0; p < frontend::TouchControls::kPadCount; ++p) {
      const engine::Rect& pad = pads.PadRect(static_cast<frontend::TouchControls::Pad>(p));
      if (r.x < pad.XMax() && pad.x < r.XMax() && r.y < pad.YMax() && pad.y < r.YMax()) {
        covered.push_back(g->GetSceneObject().Name());
        break;
      }
    }
  }
  return covered;
}

}  // namespace look_window
