/*
 * Polls the animator once per frame and turns the time since the trigger was taken into a scale
 * factor for the target. OnFrame advances the clock and picks the factor; Apply multiplies it onto
 * a remembered base scale. Without a target, the clock still runs and nothing is drawn
 * differently.
 */
#include "engine/anim/trigger_clip.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace engine {

void TriggerClip::OnCreate() {
  animator_ = GetSceneObject().GetComponent<Animator>();
  if (kind == Kind::ShowThenHide)
    if (SceneObject* t = Target()) t->SetActive(false);
}

SceneObject* TriggerClip::Target() const {
  if (target) return target.Get();
  const auto& children = GetTransform().Children();
  return children.empty() ? nullptr : &children.front()->GetSceneObject();
}

void TriggerClip::Apply(float scale) {
  SceneObject* t = Target();
  if (!t) return;
  // Captured once, before the first write, so factors never compound across frames or restarts.
  if (!haveBase_) {
    baseScale_ = t->GetTransform().LocalScale();
    haveBase_ = true;
  }
  t->GetTransform().SetLocalScale(baseScale_ * scale);
}

void TriggerClip::OnFrame() {
  if (animator_ && animator_->ConsumeTrigger(trigger)) {
    playing_ = true;
    t_ = 0.0f;
    ++plays_;
    if (kind == Kind::ShowThenHide)
      if (SceneObject* t = Target()) t->SetActive(true);
  }
  if (!playing_) return;
  t_ += GetRuntime().GetTime().deltaTime;
  // The floor keeps the divisions below finite when popSeconds is zero.
  const float pop = std::max(popSeconds, 1e-3f);
  if (kind == Kind::Pulse) {
    // Up over the first pop, back down over the second.
    const float k = t_ < pop ? t_ / pop : 1.0f - Clamp01((t_ - pop) / pop);
    Apply(Lerp(1.0f, pulseScale, k));
    if (t_ >= 2.0f * pop) {
      Apply(1.0f);
      playing_ = false;
    }
    return;
  }
  // With the defaults, end is 1.8 s: the factor is 0.5 at 0.075 s and again at 1.725 s.
  const float end = pop + holdSeconds + pop;
  if (t_ >= end) {
    Apply(1.0f);
    if (SceneObject* t = Target()) t->SetActive(false);
    playing_ = false;
    return;
  }
  const float grow = Clamp01(t_ / pop), shrink = Clamp01((end - t_) / pop);
  Apply(std::max(0.05f, std::min(grow, shrink)));
}

}  // namespace engine
