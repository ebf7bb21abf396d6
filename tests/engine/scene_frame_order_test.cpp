/*
 * Checks the order in which the runtime calls component hooks, and when changes made during a
 * frame take effect. Recorder components write label and hook name into one journal held by the
 * fixture; a test runs frames by hand, takes the journal, which empties it, and compares it with
 * the exact sequence expected. Tests interested in the steady state run one frame first and
 * discard its entries, since that frame also brings the creation and first-frame hooks. Scene
 * loads, destruction, time scale and editor drawing are checked by the same journal or by asking
 * the runtime.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/routine.h"
#include "runtime_fixture.h"

namespace {

using engine::Component;
using engine::SceneObject;
using Journal = std::vector<std::string>;

// Writes every hook it receives into a journal; an optional action runs in OnFrame.
class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  std::function<void()> onFrame;

  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnFirstFrame() override { Note("first"); }
  void OnPhysicsStep() override { Note("step"); }
  void OnFrame() override {
    Note("frame");
    if (onFrame) onFrame();
  }
  void OnAfterFrame() override { Note("after"); }
  void OnDestroy() override { Note("destroy"); }

  // Notes its start and every resume; waits one frame at a time.
  engine::Routine Ticks() {
    // StartRoutine runs the body up to its first wait before it returns, so a routine started from
    // a frame hook writes this note ahead of the next object's frame hook.
    Note("routine start");
    for (;;) {
      co_await engine::WaitFrame{};
      Note("routine");
    }
  }

 private:
  void Note(const char* hook) { journal_.push_back(label_ + ":" + hook); }
  // A reference, so that all recorders interleave their entries in one list and the order between
  // components can be compared.
  Journal& journal_;
  std::string label_;
};

// Listed first among the bases so the journal outlives the runtime, whose
// teardown still sends on-disable and on-destroy.
struct JournalHolder {
  Journal journal;
};

class FrameOrderTest : public JournalHolder, public testing_support::RuntimeTest {
 protected:
  // A whole physics step per frame keeps the expected tables short.
  static constexpr float kStep = 0.02f;

  // The label names both the object and its journal entries. Outside a build scope the create and
  // enable hooks do not wait for the next frame, so tests that don't want them call Take() before
  // going on.
  Recorder& Make(const std::string& label, engine::Transform* parent = nullptr) {
    return Create(label, parent).AddComponent<Recorder>(journal, label);
  }
  Journal Take() {
    Journal out;
    // Swapping hands over the entries and leaves the journal empty, so the next comparison covers
    // only what happened since.
    out.swap(journal);
    return out;
  }
};

TEST_F(FrameOrderTest, OneFrameCallsTheHooksInOrder) {
  {
    // The hooks are sent when this scope's destructor closes the build, object by object: A is
    // created and enabled before B is created.
    engine::Runtime::BuildScope build(runtime);
    Make("A");
    Make("B");
    EXPECT_TRUE(journal.empty()) << "hooks must wait for the build to close";
  }
  EXPECT_EQ(Take(), (Journal{"A:create", "A:enable", "B:create", "B:enable"}));
  runtime.Frame(kStep);
  EXPECT_EQ(Take(), (Journal{"A:first", "B:first", "A:step", "B:step", "A:frame", "B:frame", "A:after", "B:after"}));
  runtime.Frame(kStep);
  // The first-frame hooks are missing from the second frame because each component gets that hook
  // once.
  EXPECT_EQ(Take(), (Journal{"A:step", "B:step", "A:frame", "B:frame", "A:after", "B:after"}));
}

// Routines resume after the per-frame hooks and before the after-frame hooks;
// a frame wait begun inside a frame ends in the next one, not in the same pass.
TEST_F(FrameOrderTest, RoutinesResumeBetweenTheFrameAndAfterFrameHooks) {
  Recorder& a = Make("A");
  Make("B");
  runtime.Frame(kStep);
  Take();
  a.onFrame = [&] {
    a.StartRoutine("ticks", a.Ticks());
    a.onFrame = nullptr;
  };
  runtime.Frame(kStep);
  EXPECT_EQ(Take(), (Journal{"A:step", "B:step", "A:frame", "A:routine start", "B:frame", "A:after", "B:after"}));
  runtime.Frame(kStep);
  EXPECT_EQ(Take(), (Journal{"A:step", "B:step", "A:frame", "B:frame", "A:routine", "A:after", "B:after"}));
  runtime.Frame(kStep);
  EXPECT_EQ(Take(), (Journal{"A:step", "B:step", "A:frame", "B:frame", "A:routine", "A:after", "B:after"}));
}

TEST_F(FrameOrderTest, PhysicsStepsFollowTheAccumulatedTime) {
  Make("A");
  Take();
  struct Case {
    float delta;
    int steps;
  };
  // 0.01 + 0.01 makes one step; 0.05 makes two and carries 0.01.
  const Case cases[] = {{0.01f, 0}, {0.01f, 1}, {0.05f, 2}, {0.01f, 1}, {0.0f, 0}};
  // The cases share one runtime, so each starts with the time the one before left over: the fourth
  // adds its 0.01 to the 0.01 carried from the third and gets a step. Reordering them changes the
  // expected counts.
  for (const Case& c : cases) {
    runtime.Frame(c.delta);
    Journal j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "A:step"), c.steps) << "delta " << c.delta;
  }
}

TEST_F(FrameOrderTest, ObjectCreatedDuringAFrameStartsNextFrame) {
  Recorder& a = Make("A");
  Make("B");
  runtime.Frame(kStep);
  Take();
  a.onFrame = [&] {
    Make("C");
    a.onFrame = nullptr;
  };
  runtime.Frame(kStep);
  // C is created and enabled in the middle of A's frame hook, yet it gets neither a frame nor an
  // after-frame hook until the next frame.
  EXPECT_EQ(Take(), (Journal{"A:step", "B:step", "A:frame", "C:create", "C:enable", "B:frame", "A:after", "B:after"}));
  runtime.Frame(kStep);
  // C:first comes ahead of every step, so a component has had its first-frame hook before its
  // first physics step.
  EXPECT_EQ(Take(), (Journal{"C:first", "A:step", "B:step", "C:step", "A:frame", "B:frame", "C:frame", "A:after",
                             "B:after", "C:after"}));
}

TEST_F(FrameOrderTest, DeactivationStopsHooksAtOnce) {
  Recorder& a = Make("A");
  Recorder& b = Make("B");
  Make("B/child", &b.GetTransform());
  runtime.Frame(kStep);
  Take();
  a.onFrame = [&] { b.GetSceneObject().SetActive(false); };
  runtime.Frame(kStep);
  // B and its child had their step earlier in this frame. Deactivated from A's frame hook, they
  // get the disable hook straight away and miss the frame and after-frame hooks still to come.
  EXPECT_EQ(Take(), (Journal{"A:step", "B:step", "B/child:step", "A:frame", "B:disable", "B/child:disable", "A:after"}));
  a.onFrame = [&] { b.GetSceneObject().SetActive(true); };
  runtime.Frame(kStep);
  // A runs before B, so B and its child are active again by the time the frame pass reaches them
  // and they join it; the steps of this frame have already gone by. Create and first do not repeat
  // on reactivation.
  EXPECT_EQ(Take(), (Journal{"A:step", "A:frame", "B:enable", "B/child:enable", "B:frame", "B/child:frame", "A:after",
                             "B:after", "B/child:after"}));
}

TEST_F(FrameOrderTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Recorder& a = Make("A");
  Recorder& b = Make("B");
  // A handle tests false once its object is destroyed, so it can be asked at a point where the
  // plain reference b may no longer be used.
  engine::Handle<Recorder> handle(b);
  runtime.Frame(kStep);
  Take();
  a.onFrame = [&] {
    runtime.Destroy(b.GetSceneObject());
    a.onFrame = nullptr;
  };
  runtime.Frame(kStep);
  // B still gets its frame and after-frame hooks although Destroy was called before them; disable
  // and destroy close the frame.
  EXPECT_EQ(Take(), (Journal{"A:step", "B:step", "A:frame", "B:frame", "A:after", "B:after", "B:disable", "B:destroy"}));
  EXPECT_FALSE(handle);
  runtime.Frame(kStep);
  EXPECT_EQ(Take(), (Journal{"A:step", "A:frame", "A:after"}));
}

TEST_F(FrameOrderTest, DelayedDestroyWaitsGameTime) {
  SceneObject& o = Make("A").GetSceneObject();
  engine::Handle<SceneObject> handle(o);
  runtime.Destroy(o, 0.5f);
  // 0.45 s stays short of the 0.5 s delay and the further 0.1 s goes past it, so rounding in the
  // summed frame times cannot decide the result.
  RunFor(0.45f);
  EXPECT_TRUE(handle);
  RunFor(0.1f);
  EXPECT_FALSE(handle);
}

// Asked twice, an object goes at the sooner time, whichever was asked first.
TEST_F(FrameOrderTest, TheSoonerOfTwoDestroysWins) {
  const struct {
    float first, second;
    int goneAfterFrames;  // frames of 0.25 s
  } cases[] = {{5.0f, 0.0f, 1}, {0.0f, 5.0f, 1}, {1.0f, 5.0f, 4}, {5.0f, 1.0f, 4}, {0.5f, 0.5f, 2}};
  // Quarter seconds add up exactly in binary, so a delay of 1 s comes due on the fourth frame and
  // 0.5 s on the second. A delay of 0 still lasts until the end of the first frame, hence 1 and
  // not 0 in the table.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Destroy(o, " << c.first << ") then Destroy(o, " << c.second << ")");
    SceneObject& o = Make("A").GetSceneObject();
    engine::Handle<SceneObject> handle(o);
    runtime.Destroy(o, c.first);
    runtime.Destroy(o, c.second);
    Frames(c.goneAfterFrames - 1, 0.25f);
    EXPECT_TRUE(handle) << "gone too soon";
    Frames(1, 0.25f);
    EXPECT_FALSE(handle) << "still there at the sooner time";
    // The superseded request comes due here, on an object already gone: 24 * 0.25 = 6 s, longer
    // than the longest delay of 5 s.
    Frames(24, 0.25f);  // whatever the case, the later time has passed
  }
}

TEST_F(FrameOrderTest, SceneLoadReplacesTheSceneAtTheNextFrame) {
  // The builder runs when the scene is loaded, not when it is added, so whatever it captures by
  // reference must still be alive at that later frame.
  runtime.AddScene("one", [&](engine::Scene& s) { s.CreateObject("X").AddComponent<Recorder>(journal, "X"); });
  runtime.AddScene("two", [&](engine::Scene& s) { s.CreateObject("Y").AddComponent<Recorder>(journal, "Y"); });
  runtime.LoadScene("one");
  runtime.Frame(kStep);
  EXPECT_EQ(Take(), (Journal{"X:create", "X:enable", "X:first", "X:step", "X:frame", "X:after"}));

  EXPECT_TRUE(runtime.LoadScene("two"));
  EXPECT_EQ(runtime.ActiveScene().Name(), "one") << "a load waits for the next frame";
  runtime.Frame(kStep);
  // The old scene is torn down before the new one is built, and the new objects then take part in
  // the whole of the same frame, first-frame hook included.
  EXPECT_EQ(Take(), (Journal{"X:disable", "X:destroy", "Y:create", "Y:enable", "Y:first", "Y:step", "Y:frame", "Y:after"}));
  EXPECT_EQ(runtime.ActiveScene().Name(), "two");
  // Scenes are numbered from 0 in the order they were added, so "two" is 1.
  EXPECT_EQ(runtime.ActiveScene().BuildIndex(), 1);
  EXPECT_EQ(runtime.LoadedSceneCount(), 1);
  EXPECT_EQ(&runtime.LoadedScene(0), &runtime.ActiveScene());
}

TEST_F(FrameOrderTest, UnknownSceneIsRefusedAndTheSceneStays) {
  runtime.AddScene("one", [](engine::Scene& s) { s.CreateObject("X"); });
  runtime.LoadScene(0);
  runtime.Frame(kStep);
  // A refused load, by name or by index, leaves nothing pending: the frame that follows must not
  // tear down the scene in use.
  EXPECT_FALSE(runtime.LoadScene("nowhere"));
  EXPECT_FALSE(runtime.LoadScene(7));
  runtime.Frame(kStep);
  EXPECT_EQ(runtime.ActiveScene().Name(), "one");
  EXPECT_NE(runtime.FindActive("X"), nullptr);
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
}

TEST_F(FrameOrderTest, KeptObjectsSurviveLoads) {
  runtime.AddScene("one", [&](engine::Scene& s) {
    SceneObject& keep = s.CreateObject("Keep");
    keep.AddComponent<Recorder>(journal, "Keep");
    s.CreateObject("Drop");
  });
  runtime.LoadScene("one");
  runtime.Frame(kStep);
  runtime.KeepAcrossLoads(*runtime.FindActive("Keep"));
  runtime.LoadScene("one");
  runtime.Frame(kStep);
  runtime.Frame(kStep);
  // The second load runs the builder again and makes another "Keep" in the active scene; the
  // persistent scene must hold just the one that was kept, and the extra frame gives a late
  // duplicate time to show.
  int keeps = 0;
  for (const auto& o : runtime.PersistentScene().Objects()) keeps += o->Name() == "Keep";
  EXPECT_EQ(keeps, 1);
  EXPECT_EQ(runtime.ActiveScene().Objects().size(), 2u) << "the reloaded scene builds its own two objects";
}

TEST_F(FrameOrderTest, InactiveObjectIsCreatedOnFirstActivation) {
  engine::SceneObject* o;
  {
    engine::Runtime::BuildScope build(runtime);
    o = &Create("Late");
    // Deactivated before the component is added and before the build closes, so the component is
    // never on an active object here. Even its create hook waits for the first activation.
    o->SetActive(false);
    o->AddComponent<Recorder>(journal, "Late");
  }
  runtime.Frame(kStep);
  EXPECT_TRUE(Take().empty());
  o->SetActive(true);
  runtime.Frame(kStep);
  EXPECT_EQ(Take(), (Journal{"Late:create", "Late:enable", "Late:first", "Late:step", "Late:frame", "Late:after"}));
}

// A component that cannot run at its first frame gets its first-frame hook at the
// first frame after it is switched on or its object is activated, however late.
TEST_F(FrameOrderTest, FirstFrameWaitsUntilTheComponentCanRun) {
  struct Case {
    const char* name;
    std::function<void(Recorder&, bool)> hold;  // true: hold it back, false: let it go
  };
  const Case cases[] = {
      {"switched off", [](Recorder& r, bool hold) { r.SetEnabled(!hold); }},
      {"object inactive", [](Recorder& r, bool hold) { r.GetSceneObject().SetActive(!hold); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder& r = Make("W");
    // Held back before any frame has run; otherwise the first-frame hook would already be spent.
    c.hold(r, true);
    auto firsts = [](const Journal& j) { return std::count(j.begin(), j.end(), "W:first"); };
    for (int i = 0; i < 3; ++i) runtime.Frame(kStep);
    EXPECT_EQ(firsts(Take()), 0);
    c.hold(r, false);
    runtime.Frame(kStep);
    // The second frame shows that the late hook comes once and is not repeated.
    runtime.Frame(kStep);
    EXPECT_EQ(firsts(Take()), 1);
    // Destroyed and flushed so that the next case, which uses the same label, does not count this
    // recorder's entries.
    runtime.Destroy(r.GetSceneObject());
    runtime.Frame(kStep);
    Take();
  }
}

// Components that have only some of the hooks, one inheriting its hook from a
// base of its own, and one with none.
class StepOnly : public Component {
 public:
  explicit StepOnly(Journal& j) : journal(j) {}
  void OnPhysicsStep() override { journal.push_back(GetSceneObject().Name() + ":step"); }
  Journal& journal;
};
class FrameOnly : public Component {
 public:
  explicit FrameOnly(Journal& j) : journal(j) {}
  void OnFrame() override { journal.push_back(GetSceneObject().Name() + ":frame"); }
  Journal& journal;
};
// Overrides nothing itself, so a runtime that looked only at a class's own members for hooks would
// pass it over.
class InheritedFrame : public FrameOnly {
 public:
  using FrameOnly::FrameOnly;
};
class NoHooks : public Component {};

TEST_F(FrameOrderTest, EachHookReachesTheComponentsThatHaveItInCreationOrder) {
  Create("None").AddComponent<NoHooks>();
  Create("S").AddComponent<StepOnly>(journal);
  Make("R");
  SceneObject& f = Create("F");
  f.AddComponent<FrameOnly>(journal);
  Create("I").AddComponent<InheritedFrame>(journal);
  runtime.Frame(kStep);
  Take();
  runtime.Frame(kStep);
  // Creation order holds within each hook: R comes after S among the steps but before F among the
  // frames. The component without hooks adds nothing.
  EXPECT_EQ(Take(), (Journal{"S:step", "R:step", "R:frame", "F:frame", "I:frame", "R:after"}));
  // Destroyed ones drop out; later ones join at the end.
  runtime.Destroy(f);
  runtime.Frame(kStep);
  Take();
  Create("S2").AddComponent<StepOnly>(journal);
  Create("F2").AddComponent<FrameOnly>(journal);
  runtime.Frame(kStep);
  Take();
  runtime.Frame(kStep);
  EXPECT_EQ(Take(), (Journal{"S:step", "R:step", "S2:step", "R:frame", "I:frame", "F2:frame", "R:after"}));
}

TEST_F(FrameOrderTest, TimeScaleZeroStopsStepsButNotFrames) {
  Make("A");
  runtime.Frame(kStep);
  Take();
  // Scaled to zero, a frame adds no game time towards the next physics step, while the per-frame
  // hooks go on with a deltaTime of 0.
  runtime.GetTime().timeScale = 0.0f;
  runtime.Frame(kStep);
  EXPECT_EQ(Take(), (Journal{"A:frame", "A:after"}));
  EXPECT_EQ(runtime.GetTime().deltaTime, 0.0f);
}

// Draws a line always and a sphere only while its object is selected.
class Marker : public Component {
 public:
  void OnEditorDraw(engine::Gizmos& g) override { g.DrawLine({}, engine::Vec3::Up()); }
  void OnEditorDrawSelected(engine::Gizmos& g) override { g.DrawSphere({}, 1.0f); }
};

TEST_F(FrameOrderTest, EditorDrawingReachesSelectedObjectsOnly) {
  SceneObject& a = Create("A");
  a.AddComponent<Marker>();
  Create("A/child", &a.GetTransform()).AddComponent<Marker>();
  Create("B").AddComponent<Marker>();
  runtime.Frame(kStep);
  EXPECT_TRUE(runtime.GetGizmos().Lines().empty()) << "no editor drawing unless asked for";

  runtime.drawGizmos = true;
  runtime.Frame(kStep);
  // One line each from A, its child and B, since the plain drawing hook does not depend on the
  // selection.
  EXPECT_EQ(runtime.GetGizmos().Lines().size(), 3u);
  EXPECT_TRUE(runtime.GetGizmos().Spheres().empty());

  runtime.selection = a;
  runtime.Frame(kStep);
  EXPECT_EQ(runtime.GetGizmos().Lines().size(), 3u) << "recorded afresh each frame";
  EXPECT_EQ(runtime.GetGizmos().Spheres().size(), 2u) << "the selected object and its child";
}

}  // namespace
