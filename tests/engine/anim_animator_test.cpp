/*
 * Checks that an animator driven from code remembers what it was told: fired triggers with their
 * game time, parameters by kind, and the state last played. Pending triggers, the bounded history
 * and the running counts are separate records, so clearing or trimming one leaves the counts
 * intact. Each test starts with a new animator on its own object.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "runtime_fixture.h"

namespace {

class AnimatorTest : public testing_support::RuntimeTest {
 protected:
  engine::Animator& animator = Create("Driver").AddComponent<engine::Animator>();
};

TEST_F(AnimatorTest, TriggersAreRecordedWithTheGameTime) {
  animator.SetTrigger("Wave");
  RunFor(0.5f);
  animator.SetTrigger("Cheer");
  animator.SetTrigger("Wave");
  EXPECT_EQ(animator.TriggerCount("Wave"), 2);
  EXPECT_EQ(animator.TriggerCount("Cheer"), 1);
  EXPECT_EQ(animator.TriggerCount("Jump"), 0);
  ASSERT_EQ(animator.FiredTriggers().size(), 3u);
  EXPECT_EQ(animator.FiredTriggers()[0].name, "Wave");
  EXPECT_DOUBLE_EQ(animator.FiredTriggers()[0].time, 0.0);
  EXPECT_NEAR(animator.FiredTriggers()[1].time, 0.5, 1e-6);

  EXPECT_TRUE(animator.IsTriggerSet("Cheer"));
  animator.ResetTrigger("Cheer");
  EXPECT_FALSE(animator.IsTriggerSet("Cheer"));
  // Wave was set twice but is a single pending flag, so the first consume clears it and the second
  // finds nothing.
  EXPECT_TRUE(animator.ConsumeTrigger("Wave"));
  EXPECT_FALSE(animator.ConsumeTrigger("Wave"));
  EXPECT_EQ(animator.TriggerCount("Wave"), 2) << "counts survive resets";
}

TEST_F(AnimatorTest, HistoryKeepsTheMostRecentTriggers) {
  for (size_t i = 0; i < engine::Animator::kMaxHistory + 10; ++i) animator.SetTrigger(i % 2 ? "Odd" : "Even");
  EXPECT_EQ(animator.FiredTriggers().size(), engine::Animator::kMaxHistory);
  // The last index is kMaxHistory + 9, which is odd only while kMaxHistory is even.
  EXPECT_EQ(animator.FiredTriggers().back().name, "Odd");
  // Ten entries have dropped out of the history, yet the counts still include them.
  EXPECT_EQ(animator.TriggerCount("Even") + animator.TriggerCount("Odd"),
            static_cast<int>(engine::Animator::kMaxHistory + 10));
}

TEST_F(AnimatorTest, ParametersAndStates) {
  EXPECT_FALSE(animator.GetBool("Drifting"));
  EXPECT_EQ(animator.GetFloat("Speed"), 0.0f);
  animator.SetBool("Drifting", true);
  animator.SetFloat("Speed", 12.5f);
  animator.SetInteger("Gear", 3);
  animator.SetFloat("Speed", 20.0f);
  EXPECT_TRUE(animator.GetBool("Drifting"));
  EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 20.0f);
  EXPECT_EQ(animator.GetInteger("Gear"), 3);
  EXPECT_EQ(animator.GetInteger("Speed"), 0) << "parameter kinds are separate";
  animator.Play("Idle");
  animator.Play("Celebrate");
  EXPECT_EQ(animator.CurrentState(), "Celebrate");
  EXPECT_EQ(animator.PlayCount(), 2);
}

}  // namespace
