/*
 * Runs a TriggerClip through runtime frames and reads the outcome off a child panel's active state
 * and scale. Build makes the banner, which holds the animator and the clip, and the panel beneath
 * it. Each test then sets a trigger on the animator and lets time pass for the clip to take it.
 * The clip is never told a trigger name or a target, so both tests also lean on its defaults: the
 * trigger "show" and the panel.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/trigger_clip.h"
#include "runtime_fixture.h"

namespace {

using engine::TriggerClip;

class TriggerClipTest : public testing_support::RuntimeTest {
 protected:
  engine::SceneObject* banner = nullptr;
  engine::SceneObject* panel = nullptr;
  engine::Animator* animator = nullptr;
  TriggerClip* clip = nullptr;

  void Build(TriggerClip::Kind kind) {
    engine::Runtime::BuildScope scope(runtime);
    banner = &Create("Banner");
    panel = &Create("Panel", &banner->GetTransform());
    animator = &banner->AddComponent<engine::Animator>();
    clip = &banner->AddComponent<TriggerClip>();
    clip->kind = kind;
    clip->popSeconds = 0.1f;
    clip->holdSeconds = 1.0f;
  }
};

TEST_F(TriggerClipTest, ShowThenHideShowsTheTargetForItsTimeOnly) {
  Build(TriggerClip::Kind::ShowThenHide);
  Frames(2);
  EXPECT_FALSE(panel->ActiveSelf()) << "hidden until the trigger fires";
  animator->SetTrigger("show");
  Frames(1);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_LT(panel->GetTransform().LocalScale().x, 1.0f) << "it pops in";
  RunFor(0.5f);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().x, 1.0f);
  // Fired again while shown: the clip starts over, so the message stays up its full time.
  animator->SetTrigger("show");
  // This ends 1.5 s after the first trigger, beyond that play's 0.1 s pop and 1.0 s hold, so only
  // a restart keeps the panel up.
  RunFor(1.0f);
  EXPECT_TRUE(panel->ActiveSelf());
  RunFor(0.3f);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(clip->Playing());
  EXPECT_EQ(clip->PlayCount(), 2);
  EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().x, 1.0f) << "left at its own size for the next show";
}

TEST_F(TriggerClipTest, PulseSwellsAndSettlesWithoutHiding) {
  Build(TriggerClip::Kind::Pulse);
  clip->pulseScale = 1.5f;
  Frames(1);
  EXPECT_TRUE(panel->ActiveSelf());
  animator->SetTrigger("other");
  Frames(3);
  EXPECT_FALSE(clip->Playing()) << "another trigger does not play it";
  animator->SetTrigger("show");
  RunFor(0.1f);
  EXPECT_GT(panel->GetTransform().LocalScale().x, 1.3f);
  RunFor(0.2f);
  EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().x, 1.0f);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_FALSE(animator->IsTriggerSet("show")) << "the clip took the trigger";
}

}  // namespace
