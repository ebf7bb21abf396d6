#include "frontend/touch_controls.h"

#include <imgui.h>

#include "engine/input/input.h"
#include "frontend/ui_renderer.h"

namespace frontend {

void TouchControls::Layout(float w, float h) {
  // Sized for thumbs: about a seventh of the screen height, off the edges.
  const float s = 0.17f * h, m = 0.04f * h;
  rects_[kLeft] = {m, m, s, s};
  rects_[kRight] = {m + s + 0.5f * m, m, s, s};
  rects_[kBrake] = {w - m - 2.0f * s - 0.5f * m, m, s, s};
  rects_[kThrottle] = {w - m - s, m, s, 1.3f * s};
  rects_[kHandbrake] = {w - m - 1.5f * s, m + 1.3f * s + 0.5f * m, s, 0.6f * s};
}

bool TouchControls::Apply(engine::Input& input) {
  bool any = false;
  for (bool& h : held_) h = false;
  for (const engine::Touch& t : input.Touches()) {
    touched_ = true;
    if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) continue;
    for (int p = 0; p < kPadCount; ++p)
      if (rects_[p].Contains(t.position)) held_[p] = any = true;
  }
  // Write only while a pad is held, and once more when the last one lets go, so the
  // keyboard or a bot keeps the axes otherwise.
  const bool write = Visible() && (any || wasHeld_);
  wasHeld_ = any;
  if (!write) return any;
  input.SetAxis("Horizontal", (held_[kRight] ? 1.0f : 0.0f) - (held_[kLeft] ? 1.0f : 0.0f));
  input.SetAxis("Vertical", (held_[kThrottle] ? 1.0f : 0.0f) - (held_[kBrake] ? 1.0f : 0.0f));
  input.SetAxis("Jump", held_[kHandbrake] ? 1.0f : 0.0f);
  return any;
}

void TouchControls::Draw(ImDrawList& draw, const UiViewport& v) const {
  if (!Visible()) return;
  static const char* const kLabels[kPadCount] = {"<", ">", "GAS", "BRAKE", "HANDBRAKE"};
  for (int p = 0; p < kPadCount; ++p) {
    const engine::Rect& r = rects_[p];
    // Engine rectangles are y up from the screen's lower left; ImGui's are y down.
    const float x0 = v.offsetX + r.x * v.scale, x1 = v.offsetX + (r.x + r.width) * v.scale;
    const float y1 = static_cast<float>(v.windowHeight) - (v.offsetY + r.y * v.scale);
    const float y0 = static_cast<float>(v.windowHeight) - (v.offsetY + (r.y + r.height) * v.scale);
    const ImU32 fill = held_[p] ? IM_COL32(255, 255, 255, 110) : IM_COL32(20, 20, 24, 90);
    draw.AddRectFilled({x0, y0}, {x1, y1}, fill, 14.0f * v.scale);
    draw.AddRect({x0, y0}, {x1, y1}, IM_COL32(255, 255, 255, 170), 14.0f * v.scale, 0, 3.0f * v.scale);
    const ImVec2 size = ImGui::CalcTextSize(kLabels[p]);
    draw.AddText({0.5f * (x0 + x1 - size.x), 0.5f * (y0 + y1 - size.y)}, IM_COL32(255, 255, 255, 230), kLabels[p]);
  }
}

}  // namespace frontend
