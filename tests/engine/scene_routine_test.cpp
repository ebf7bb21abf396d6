/*
 * Checks when a component's coroutines start, resume, end and are stopped. The Ticker's routines
 * add a tagged entry at their steps, so its list shows how far each has come, and the runtime's
 * routine count shows whether one is left behind. Tests start a routine under a name, let game
 * time pass through the fixture and compare. Stopping and counting go by that name, while the tag
 * only marks entries in the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_fixture.h"
#include "tools/alloc_counter/alloc_counter.h"

namespace {

using engine::Routine;
using engine::WaitFrame;
using engine::WaitSeconds;

// Counts the steps of its routines: step 0 before the first wait, then one per wait.
class Ticker : public engine::Component {
 public:
  std::vector<std::string> steps;

  // Takes the tag by value: the coroutine keeps its own copy, where a reference to the caller's
  // temporary would dangle after the first wait. The loop has no end, so the routine runs until
  // something stops it.
  Routine Every(float seconds, std::string tag) {
    steps.push_back(tag + "0");
    for (int i = 1;; ++i) {
      co_await WaitSeconds{seconds};
      steps.push_back(tag + std::to_string(i));
    }
  }
  Routine Frames(std::string tag) {
    for (int i = 0; i < 3; ++i) {
      steps.push_back(tag + std::to_string(i));
      co_await WaitFrame{};
    }
  }
  Routine Waits() { co_await WaitSeconds{0.1f}; }
  Routine StopsItself() {
    steps.push_back("self0");
    co_await WaitSeconds{0.1f};
    // Has to match the name the test passes to StartRoutine, as stopping goes by name.
    StopRoutine("self");
    steps.push_back("self-after-stop");
  }
};

class RoutineTest : public testing_support::RuntimeTest {
 protected:
  // Initialized after the RuntimeTest base, which supplies Create, and so ready before a test body
  // runs.
  Ticker& ticker = Create("T").AddComponent<Ticker>();
  size_t Count(const std::string& step) const {
    return static_cast<size_t>(std::count(ticker.steps.begin(), ticker.steps.end(), step));
  }
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitsCountGameTime) {
  ticker.StartRoutine("tick", ticker.Every(0.5f, "t"));
  EXPECT_EQ(ticker.steps, (std::vector<std::string>{"t0"}));
  RunFor(0.45f);
  EXPECT_EQ(ticker.steps.size(), 1u);
  RunFor(0.1f);
  EXPECT_EQ(ticker.steps.back(), "t1");
  RunFor(1.0f);
  // 1.55 s have passed in all and the waits end at about 0.5, 1.0 and 1.5 s, which makes t3 the
  // last entry.
  EXPECT_EQ(ticker.steps.back(), "t3");
}

// A wait that ends exactly on a frame's game time resumes in that frame, not the next:
// frame times that add up exactly in binary leave no rounding to hide behind.
TEST_F(RoutineTest, AWaitEndingExactlyOnAFrameResumesInThatFrame) {
  const struct {
    float wait, frame;
    int resumesInFrame;
  } cases[] = {{0.5f, 0.25f, 2}, {0.25f, 0.125f, 2}, {0.375f, 0.125f, 3}, {0.75f, 0.25f, 3}, {0.25f, 0.25f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "WaitSeconds{" << c.wait << "} over frames of " << c.frame << " s");
    ticker.steps.clear();
    ticker.StartRoutine("tick", ticker.Every(c.wait, "t"));
    // Stops one frame short: for a wait of 0.375 s over frames of 0.125 s, two frames reach 0.25 s
    // and the third completes it.
    Frames(c.resumesInFrame - 1, c.frame);
    EXPECT_EQ(ticker.steps, (std::vector<std::string>{"t0"})) << "resumed too soon";
    Frames(1, c.frame);
    EXPECT_EQ(ticker.steps, (std::vector<std::string>{"t0", "t1"}));
    // The routine never returns by itself, so without this the next case would have two of them
    // writing to the same list.
    ticker.StopRoutine("tick");
  }
}

TEST_F(RoutineTest, TimeScaleZeroFreezesWaits) {
  ticker.StartRoutine("tick", ticker.Every(0.5f, "t"));
  runtime.GetTime().timeScale = 0.0f;
  RunFor(3.0f);
  EXPECT_EQ(ticker.steps.size(), 1u);
  runtime.GetTime().timeScale = 1.0f;
  // None of the 3 s spent at scale zero counted, so the full 0.5 s wait is still ahead.
  RunFor(0.55f);
  EXPECT_EQ(ticker.steps.back(), "t1");
}

TEST_F(RoutineTest, FrameWaitResumesNextFrame) {
  ticker.StartRoutine("f", ticker.Frames("f"));
  EXPECT_EQ(ticker.steps.size(), 1u);
  Frames(1);
  EXPECT_EQ(ticker.steps.size(), 2u);
  Frames(5);
  // The entries are f0, f1 and f2; the third resume leaves the loop without adding one and ends
  // the routine.
  EXPECT_EQ(ticker.steps.size(), 3u);
  EXPECT_EQ(runtime.Routines().Count(), 0u) << "a finished routine is gone";
}

TEST_F(RoutineTest, StopByNameStopsEveryCopyOnly) {
  ticker.StartRoutine("a", ticker.Every(0.1f, "a"));
  ticker.StartRoutine("a", ticker.Every(0.1f, "A"));
  ticker.StartRoutine("b", ticker.Every(0.1f, "b"));
  EXPECT_EQ(ticker.RunningRoutines("a"), 2);
  ticker.StopRoutine("a");
  EXPECT_EQ(ticker.RunningRoutines("a"), 0);
  RunFor(0.35f);
  // Both copies share the name "a" and stop together although their tags differ. The routine named
  // "b" goes on and passes its third 0.1 s wait within the 0.35 s.
  EXPECT_EQ(Count("a1") + Count("A1"), 0u);
  EXPECT_EQ(Count("b3"), 1u);
}

TEST_F(RoutineTest, RoutineMayStopItself) {
  ticker.StartRoutine("self", ticker.StopsItself());
  RunFor(0.5f);
  // The step that stops it still runs to its next suspension; nothing after.
  EXPECT_EQ(ticker.steps, (std::vector<std::string>{"self0", "self-after-stop"}));
  EXPECT_EQ(runtime.Routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivationAndDestroyEndRoutinesButDisableDoesNot) {
  struct Case {
    const char* what;
    void (*act)(engine::Runtime&, Ticker&);
    bool keepsRunning;
  };
  const Case cases[] = {
      {"disable component", [](engine::Runtime&, Ticker& t) { t.SetEnabled(false); }, true},
      {"deactivate object", [](engine::Runtime&, Ticker& t) { t.GetSceneObject().SetActive(false); }, false},
      {"deactivate parent",
       [](engine::Runtime&, Ticker& t) { t.GetTransform().Parent()->GetSceneObject().SetActive(false); }, false},
      {"destroy object", [](engine::Runtime& r, Ticker& t) { r.Destroy(t.GetSceneObject()); }, false},
  };
  for (const Case& c : cases) {
    engine::SceneObject& parent = Create("P");
    Ticker& t = Create("T", &parent.GetTransform()).AddComponent<Ticker>();
    t.StartRoutine("tick", t.Every(0.1f, "t"));
    engine::Handle<Ticker> h(t);
    c.act(runtime, t);
    RunFor(0.5f);
    // Once the object is destroyed its step list can't be read, so 1 stands in for a routine that
    // got no further than its first step.
    size_t steps = h ? h->steps.size() : 1;
    EXPECT_EQ(steps > 1, c.keepsRunning) << c.what;
    // Ends the routine that survived the disable case as well; otherwise the final count would not
    // be zero.
    runtime.Destroy(parent);
    Frames(1);
  }
  EXPECT_EQ(runtime.Routines().Count(), 0u) << "destroyed owners leave no routine behind";
}

TEST_F(RoutineTest, RoutineOnInactiveObjectDoesNotStart) {
  ticker.GetSceneObject().SetActive(false);
  ticker.StartRoutine("tick", ticker.Every(0.1f, "t"));
  // Not even step 0 is there: calling Every only makes the coroutine, and its body begins when
  // StartRoutine accepts it.
  EXPECT_TRUE(ticker.steps.empty());
  EXPECT_EQ(runtime.Routines().Count(), 0u);
}

// Starting a routine in play reaches no heap, however long its name: a drift's timer starts
// with every slide (a copied name past a string's inline room allocated, on the web's
// 32-bit strings from 11 letters on).
TEST_F(RoutineTest, StartingOneInPlayAllocatesNothingWhateverItsName) {
  // Runs once to completion before counting, so one-time allocations are over and the loop has to
  // manage with what is already there.
  ticker.StartRoutine("AWarmUpWithANameLongerThanAnyInlineRoom", ticker.Waits());
  RunFor(0.2f);
  const long before = alloc_counter::Count();
  for (int i = 0; i < 20; ++i) {
    ticker.StartRoutine("DriftFactor", ticker.Waits());
    ticker.StartRoutine("ANameLongerThanAnyStringsInlineRoom", ticker.Waits());
    // 0.2 s outlasts the 0.1 s wait, so both routines finish before the next pair starts and they
    // do not pile up.
    RunFor(0.2f);
  }
  EXPECT_EQ(alloc_counter::Count() - before, 0);
  EXPECT_EQ(runtime.Routines().Count(), 0u);
}

}  // namespace
