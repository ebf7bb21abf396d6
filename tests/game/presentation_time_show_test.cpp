#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/presentation/time_show.h"
#include "presentation_test_scene.h"

namespace presentation_test {
namespace {

constexpr float kFixed = 0.02f;  // one physics step per frame

class TimeShowTest : public testing_support::RuntimeTest {
 protected:
  static constexpr engine::Vec2 kHide{500, 300};

  // A timer with its dialogue (a child, so it goes where the timer goes) and the dialogue's button.
  game::TimeShow& MakeTimer(const std::string& name = "Timer") {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& o = Create(name);
    auto& timer = o.AddComponent<game::TimeShow>();
    engine::SceneObject& dialogue = Create("Dialogue", &o.GetTransform());
    dialogue.SetActive(false);
    timer.Dialogue = dialogue;
    engine::Button& hide = MakeButton(runtime, "Keep racing", kHide);
    hide.GetTransform().SetParent(&dialogue.GetTransform());
    hide.onClick.AddListener([&timer] { timer.HideDialogue(); });
    return timer;
  }
  void Steps(int n) { Frames(n, kFixed); }
};

TEST_F(TimeShowTest, CountsDownInHundredthsAndShowsTheDialogueWhenTheSecondsRunOut) {
  game::TimeShow& timer = MakeTimer();
  Create("EventSystem").AddComponent<engine::EventSystem>();
  timer.Minutes = 0;
  timer.Seconds = 3;
  timer.MiliSeconds = 0;
  Steps(1);
  EXPECT_FLOAT_EQ(timer.Seconds, 2.0f);
  EXPECT_NEAR(timer.MiliSeconds, 98.0f, 1e-3f);
  Steps(99);
  EXPECT_FALSE(timer.Show);
  EXPECT_FALSE(timer.Dialogue->ActiveSelf());
  Steps(1);  // the 101st step, 2.02 s in
  EXPECT_FLOAT_EQ(timer.Seconds, 0.0f);
  EXPECT_TRUE(timer.Show);
  EXPECT_TRUE(timer.Dialogue->ActiveSelf());
  const float held = timer.MiliSeconds;
  Steps(10);
  EXPECT_EQ(timer.MiliSeconds, held);  // stopped while the dialogue is up

  // The dialogue's button hides it and starts a full minute from the defaults.
  engine::EventSystem::Current()->Click(kHide);
  EXPECT_FALSE(timer.Dialogue->ActiveSelf());
  EXPECT_FALSE(timer.Show);
  EXPECT_EQ(timer.Minutes, 1.0f);
  // A full second of hundredths first, then 59 more seconds: the next dialogue 60 s later.
  Steps(50);
  EXPECT_EQ(timer.Minutes, 1.0f);
  Steps(1);
  EXPECT_EQ(timer.Minutes, 0.0f);
  EXPECT_EQ(timer.Seconds, 59.0f);
  Steps(59 * 50 - 1);
  EXPECT_FALSE(timer.Show);
  Steps(1);
  EXPECT_TRUE(timer.Show);
}

TEST_F(TimeShowTest, ResetEventsRestartsTheCountButLeavesTheDialogueAsItIs) {
  game::TimeShow& timer = MakeTimer();
  timer.Dialogue->SetActive(true);
  timer.Show = true;
  timer.ResetEvents();
  EXPECT_FALSE(timer.Show);
  EXPECT_TRUE(timer.Dialogue->ActiveSelf());
  EXPECT_EQ(timer.MiliSeconds, 100.0f);
  // Already shown: ShowDialogue leaves Show alone.
  timer.ShowDialogue();
  EXPECT_FALSE(timer.Show);
}

TEST_F(TimeShowTest, TheFirstTimerLivesAcrossLoadsAndLaterOnesRemoveThemselves) {
  runtime.AddScene("First", [this](engine::Scene&) { MakeTimer("Timer A"); });
  runtime.AddScene("Second", [this](engine::Scene&) { MakeTimer("Timer B"); });
  runtime.LoadScene("First");
  Steps(1);
  game::TimeShow* first = game::TimeShow::instance.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->started);
  Steps(49);
  const float seconds = first->Seconds, minutes = first->Minutes;

  runtime.LoadScene("Second");
  Steps(2);
  EXPECT_EQ(game::TimeShow::instance.Get(), first);
  EXPECT_EQ(log.Count("Desotyr Me"), 1);
  EXPECT_EQ(runtime.FindActive("Timer B"), nullptr);
  ASSERT_NE(runtime.FindActive("Timer A"), nullptr);
  // Still counting where it was, its dialogue with it.
  EXPECT_EQ(first->Minutes, minutes);
  EXPECT_LT(first->Seconds, seconds);
  EXPECT_TRUE(first->Dialogue);
}

}  // namespace
}  // namespace presentation_test
