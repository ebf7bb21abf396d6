/*
 * Records a spaced-out line of points up to a fixed count and works out its opacity from the game
 * time at which a fade began. A fadeSeconds_ of zero means no fade is running.
 */
#include "engine/render/trail_renderer.h"

#include "engine/render/render_lists.h"
#include "engine/scene/runtime.h"

namespace engine {

void TrailRenderer::OnCreate() { points_.reserve(maxPoints); }
void TrailRenderer::OnEnable() { RenderLists::Add(GetRuntime().Service<RenderLists>().trails, this); }
void TrailRenderer::OnDisable() { RenderLists::Remove(GetRuntime().Service<RenderLists>().trails, this); }

void TrailRenderer::AddPoint(Vec3 p) {
  if (points_.size() >= maxPoints) return;
  if (!points_.empty() && Distance(points_.back(), p) < minSpacing) return;
  points_.push_back(p);
}

void TrailRenderer::FadeOut(float seconds) {
  fadeFrom_ = GetRuntime().GetTime().time;
  // A zero or negative duration becomes a millisecond, because zero would read as not fading and
  // leave the trail opaque.
  fadeSeconds_ = seconds > 0.0f ? seconds : 1e-3f;
}

void TrailRenderer::Clear() {
  points_.clear();
  fadeFrom_ = 0.0f;
  fadeSeconds_ = 0.0f;
}

float TrailRenderer::Opacity() const {
  if (fadeSeconds_ <= 0.0f) return 1.0f;
  return Clamp01(1.0f - (GetRuntime().GetTime().time - fadeFrom_) / fadeSeconds_);
}

}  // namespace engine
