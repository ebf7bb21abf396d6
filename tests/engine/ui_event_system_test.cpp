/*
 * Feeds pointer, mouse, touch and D-pad input to the engine's UI event system and checks which
 * objects react, and in what order. Widgets built by the fixture write their events into one
 * shared journal, and Take() hands it over and empties it, so an expectation covers only what
 * happened since the previous Take(). Direct calls such as Click() act at once, while state set on
 * the Input service shows up only after Frames(1) has run. Creation order matters throughout,
 * because a widget made later is drawn over an earlier one and is hit first. One test leaves the
 * journal aside and checks how RectTransform maps screen points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "runtime_fixture.h"

namespace {

using engine::SceneObject;
using engine::PointerEventData;
using engine::Vec2;
using Journal = std::vector<std::string>;

// Writes the pointer events it gets into a journal as "object:event".
class PointerRecorder : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler {
 public:
  explicit PointerRecorder(Journal& journal) : journal_(journal) {}
  void OnPointerDown(PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(PointerEventData& e) override { Note("click", e); }
  // A copy of the latest event, kept so that a test can still read fields such as hit and pressed
  // after the dispatch has ended.
  PointerEventData last;

 private:
  void Note(const char* what, PointerEventData& e) {
    last = e;
    // Entries carry the object's name only, so widgets that are compared within one test need
    // different names.
    journal_.push_back(GetSceneObject().Name() + ":" + what);
  }
  // One journal serves every recorder of a test, which is what makes the order of events across
  // different widgets checkable.
  Journal& journal_;
};

// Accepts points left of a screen x only.
class LeftHalfFilter : public engine::Component, public engine::IRaycastFilter {
 public:
  explicit LeftHalfFilter(float limit) : limit_(limit) {}
  bool IsRaycastLocationValid(Vec2 sp, const engine::Camera*) override {
    ++calls;
    return sp.x < limit_;
  }
  // Counts the questions asked, whatever the answer was, so a test can tell that the filter was
  // really consulted.
  int calls = 0;

 private:
  float limit_;
};

class EventSystemTest : public testing_support::RuntimeTest {
 protected:
  // Created while the fixture is constructed, before any test body runs.
  // OnlyTheCurrentEventSystemReadsInput depends on this one being older than the second system it
  // adds.
  engine::EventSystem& events = Create("EventSystem").AddComponent<engine::EventSystem>();
  Journal journal;

  // A widget whose rectangle spans [x, x + w] x [y, y + h] on screen.
  SceneObject& Widget(const std::string& name, float x, float y, float w, float h, engine::Transform* parent = nullptr,
                     bool record = true) {
    SceneObject& o = Create(name, parent);
    auto& rect = o.AddComponent<engine::RectTransform>();
    // With the pivot at the lower-left corner, anchoredPosition is that corner. Widget("Front",
    // 50, 50, 100, 100) therefore covers 50 to 150 on both axes.
    rect.pivot = {0, 0};
    rect.anchoredPosition = {x, y};
    rect.size = {w, h};
    // The image is what the ray cast hits. A widget made with record = false still catches the
    // pointer, but its events go on to an ancestor that has a handler.
    o.AddComponent<engine::Image>();
    if (record) o.AddComponent<PointerRecorder>(journal);
    return o;
  }
  Journal Take() {
    Journal out;
    // The swap leaves the member empty and keeps its address, which matters because the recorders
    // hold a reference to it.
    out.swap(journal);
    return out;
  }
};

TEST_F(EventSystemTest, TheTopmostWidgetGetsDownUpAndClick) {
  Widget("Back", 0, 0, 100, 100);
  Widget("Front", 50, 50, 100, 100);  // created later: drawn on top
  struct Case {
    Vec2 at;
    Journal expected;
  };
  // Back covers 0 to 100 and Front 50 to 150 on both axes. (75, 75) lies in both and goes to the
  // later Front, (25, 25) only in Back, (140, 140) only in Front, and (300, 300) in neither, so
  // nothing is recorded.
  const Case cases[] = {
      {{75, 75}, {"Front:down", "Front:up", "Front:click"}},
      {{25, 25}, {"Back:down", "Back:up", "Back:click"}},
      {{140, 140}, {"Front:down", "Front:up", "Front:click"}},
      {{300, 300}, {}},
  };
  for (const Case& c : cases) {
    events.Click(c.at);
    EXPECT_EQ(Take(), c.expected) << c.at.x << "," << c.at.y;
  }
}

TEST_F(EventSystemTest, ChildrenDrawOverTheirParentAndLaterSiblings) {
  SceneObject& panel = Widget("Panel", 0, 0, 200, 200);
  Widget("Child", 0, 0, 100, 100, &panel.GetTransform());
  Widget("LaterRoot", 150, 150, 100, 100);
  // (50, 50) lies in Panel and in Child, and the child wins. (175, 175) lies in Panel, which ends
  // at 200, and in LaterRoot, which starts at 150, and the later root wins. Panel must not show up
  // in the journal at all.
  events.Click({50, 50});
  events.Click({175, 175});
  EXPECT_EQ(Take(), (Journal{"Child:down", "Child:up", "Child:click", "LaterRoot:down", "LaterRoot:up",
                             "LaterRoot:click"}));
}

TEST_F(EventSystemTest, HandlersAreFoundOnTheNearestAncestorThatHasOne) {
  SceneObject& outer = Widget("Outer", 0, 0, 300, 300);
  SceneObject& inner = Widget("Inner", 0, 0, 200, 200, &outer.GetTransform());
  // Label is the topmost hit but has no recorder, so the search for a handler starts there and
  // climbs to Inner.
  SceneObject& label = Widget("Label", 0, 0, 100, 100, &inner.GetTransform(), /*record=*/false);
  events.Click({50, 50});
  EXPECT_EQ(Take(), (Journal{"Inner:down", "Inner:up", "Inner:click"})) << "the first object with a handler only";

  inner.GetComponent<PointerRecorder>()->SetEnabled(false);
  events.Click({50, 50});
  EXPECT_EQ(Take(), (Journal{"Outer:down", "Outer:up", "Outer:click"})) << "disabled handlers are skipped";
  auto* rec = outer.GetComponent<PointerRecorder>();
  // The two fields differ on purpose: hit is the object the ray cast found, while pressed is the
  // ancestor whose handler took the event, here two levels further up.
  EXPECT_EQ(rec->last.hit, &label);
  EXPECT_EQ(rec->last.pressed, &outer);
}

TEST_F(EventSystemTest, ARejectingHitFilterLetsTheWidgetBelowTakeThePoint) {
  struct Case {
    const char* label;
    bool filterEnabled;
    float x;
    const char* receiver;
  };
  // Front covers x from 50 to 100 and its filter accepts x below 75. At 60 the point passes; at 90
  // it is refused and falls through to Back, which also covers it; with the filter disabled, 90
  // reaches Front again.
  const Case cases[] = {{"accepted", true, 60, "Front"},
                        {"rejected", true, 90, "Back"},
                        {"disabled filter", false, 90, "Front"}};
  Widget("Back", 0, 0, 100, 100);
  SceneObject& front = Widget("Front", 50, 0, 50, 100);
  auto& filter = front.AddComponent<LeftHalfFilter>(75.0f);
  for (const Case& c : cases) {
    filter.SetEnabled(c.filterEnabled);
    events.Click({c.x, 50});
    Journal j = Take();
    // An assertion that stops the test, because the next line reads j[0].
    ASSERT_EQ(j.size(), 3u) << c.label;
    EXPECT_EQ(j[0], std::string(c.receiver) + ":down") << c.label;
  }
  EXPECT_GT(filter.calls, 0);
}

TEST_F(EventSystemTest, OnlyActiveEnabledRaycastTargetsAreHit) {
  struct Case {
    const char* label;
    // A plain function pointer is enough here, since the lambdas in the table capture nothing and
    // convert to it.
    void (*hide)(SceneObject&);
  };
  const Case cases[] = {
      {"inactive object", [](SceneObject& o) { o.SetActive(false); }},
      {"image disabled", [](SceneObject& o) { o.GetComponent<engine::Image>()->SetEnabled(false); }},
      {"not a raycast target", [](SceneObject& o) { o.GetComponent<engine::Image>()->raycastTarget = false; }},
  };
  Widget("Back", 0, 0, 100, 100);
  for (const Case& c : cases) {
    // The front widget is newer than Back and covers the same area, so it would take the click if
    // the hiding had no effect. Each case builds its own and destroys it afterwards, so one case's
    // hidden state does not reach the next.
    SceneObject& front = Widget(c.label, 0, 0, 100, 100);
    c.hide(front);
    events.Click({50, 50});
    EXPECT_EQ(Take(), (Journal{"Back:down", "Back:up", "Back:click"})) << c.label;
    runtime.Destroy(front);
    Frames(1);
  }
  // A plain label does not block what is under it.
  SceneObject& label = Create("Caption");
  label.AddComponent<engine::RectTransform>().anchoredPosition = {50, 50};
  label.AddComponent<engine::Text>().text = "Start";
  EXPECT_EQ(events.RaycastTop({50, 50})->Name(), "Back");
}

TEST_F(EventSystemTest, AClickNeedsDownAndUpOnTheSameWidget) {
  Widget("A", 0, 0, 100, 100);
  Widget("B", 200, 0, 100, 100);
  events.PointerDown({50, 50});
  // The release happens over B, yet the up goes to A, where the press began. B hears nothing, and
  // as the two widgets differ there is no click.
  events.PointerUp({250, 50});
  EXPECT_EQ(Take(), (Journal{"A:down", "A:up"})) << "the up ends the press where it began, with no click";

  events.PointerUp({250, 50});
  EXPECT_EQ(Take(), (Journal{"B:up"})) << "an up with no press goes to the widget under it";

  // The last argument is the pointer id. Two presses overlap in time here, so a single shared
  // "pressed" slot would lose A's press when B's begins, and A's click with it.
  events.PointerDown({50, 50}, 3);
  events.PointerDown({250, 50}, 4);
  events.PointerUp({50, 50}, 3);
  events.PointerUp({250, 50}, 4);
  EXPECT_EQ(Take(), (Journal{"A:down", "B:down", "A:up", "A:click", "B:up", "B:click"})) << "pointers are separate";

  events.PointerDown({50, 50}, 5);
  // The point is still over A, where a normal release would click. Cancelling ends the press with
  // an up only.
  events.PointerCancel({50, 50}, 5);
  EXPECT_EQ(Take(), (Journal{"A:down", "A:up"}));
}

TEST_F(EventSystemTest, ButtonsAndTogglesClickThroughTheEventSystem) {
  SceneObject& start = Widget("Start", 0, 0, 100, 50, nullptr, false);
  auto& button = start.AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // The label child is on top; the click goes up to the button.
  Widget("StartLabel", 0, 0, 100, 50, &start.GetTransform(), false);
  SceneObject& sound = Widget("Sound", 0, 100, 100, 50, nullptr, false);
  auto& toggle = sound.AddComponent<engine::Toggle>();

  events.Click({10, 10});
  // The second click must leave the count at 1, although the button is still the object under the
  // label that handles clicks.
  button.interactable = false;
  events.Click({10, 10});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events.SelectedObject(), &start);

  events.Click({10, 110});
  // A toggle starts switched on, so a single click that arrives turns it off.
  EXPECT_FALSE(toggle.IsOn());
}

TEST_F(EventSystemTest, ReadsMouseAndTouchesFromInputEachFrame) {
  Widget("Pad", 0, 0, 100, 100);
  engine::Input& input = runtime.Service<engine::Input>();

  input.SetPointer({20, 20});
  input.PressMouse(0);
  // Input is polled: the press set above reaches the event system only when a frame runs.
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"Pad:down"}));
  EXPECT_TRUE(events.IsPointerOverObject());
  Frames(1);
  EXPECT_TRUE(Take().empty()) << "a held button is not pressed again";
  input.ReleaseMouse(0);
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"Pad:up", "Pad:click"}));

  input.BeginTouch(7, {30, 30});
  Frames(1);
  // The finger moves 5 units and stays inside Pad, so the later release still counts as a click on
  // it.
  input.MoveTouch(7, {35, 30});
  Frames(1);
  input.EndTouch(7);
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"Pad:down", "Pad:up", "Pad:click"}));

  input.BeginTouch(8, {30, 30});
  // Begin and end both come before the next frame. The touch has to be kept until that frame has
  // read it, or the tap would vanish without an event.
  input.EndTouch(8);
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"Pad:down", "Pad:up", "Pad:click"})) << "a tap between two frames still clicks";
}

TEST_F(EventSystemTest, ADisabledInputModuleStopsDeviceInputOnly) {
  Widget("Pad", 0, 0, 100, 100);
  auto& module = events.GetSceneObject().AddComponent<engine::StandaloneInputModule>();
  // The module sits on the same object as the event system and carries device input. Click() does
  // not pass through it, hence the three entries (down, up, click) further on.
  module.SetEnabled(false);
  engine::Input& input = runtime.Service<engine::Input>();
  input.SetPointer({20, 20});
  input.PressMouse(0);
  Frames(1);
  EXPECT_TRUE(Take().empty());
  events.Click({20, 20});
  EXPECT_EQ(Take().size(), 3u) << "direct calls still work";
}

TEST_F(EventSystemTest, OnlyTheCurrentEventSystemReadsInput) {
  Widget("Pad", 0, 0, 100, 100);
  auto& second = Create("Second").AddComponent<engine::EventSystem>();
  EXPECT_EQ(engine::EventSystem::Current(), &events);
  engine::Input& input = runtime.Service<engine::Input>();
  input.SetPointer({20, 20});
  input.PressMouse(0);
  Frames(1);
  // If the second system read the input too, Pad would be pressed twice and the journal would hold
  // two downs.
  EXPECT_EQ(Take(), (Journal{"Pad:down"}));
  // Disabling the current system makes the remaining enabled one current.
  events.SetEnabled(false);
  EXPECT_EQ(engine::EventSystem::Current(), &second);
}

TEST_F(EventSystemTest, KeptObjectsDrawOverTheScene) {
  SceneObject& overlay = Widget("Overlay", 0, 0, 100, 100);
  runtime.KeepAcrossLoads(overlay);
  Widget("SceneWidget", 0, 0, 100, 100);
  // By creation order SceneWidget would be on top, so finding Overlay shows that being kept across
  // loads outranks it.
  EXPECT_EQ(events.RaycastTop({50, 50}), &overlay);
}

// ---- RectTransform ----------------------------------------------------------

TEST_F(EventSystemTest, RectTransformMapsScreenPointsAroundItsPivot) {
  struct Case {
    Vec2 pivot;
    float scale;
    Vec2 screen;
    bool mapped;
    Vec2 local;
    bool inside;
  };
  // The rectangle is 100 by 60 with its pivot at (100, 100). A centred pivot gives x 50 to 150 and
  // y 70 to 130, so (149, 70) lies on the lower edge and counts as inside. At scale 2, x = 180
  // maps to (180 - 100) / 2 = 40. At scale 0 there is no inverse, so the mapping reports failure.
  const Case cases[] = {
      {{0.5f, 0.5f}, 1, {100, 100}, true, {0, 0}, true},
      {{0.5f, 0.5f}, 1, {149, 70}, true, {49, -30}, true},
      {{0.5f, 0.5f}, 1, {151, 100}, true, {51, 0}, false},
      {{0, 0}, 1, {99, 99}, true, {-1, -1}, false},
      {{1, 1}, 1, {60, 60}, true, {-40, -40}, true},
      {{0.5f, 0.5f}, 2, {180, 100}, true, {40, 0}, true},
      {{0.5f, 0.5f}, 0, {100, 100}, false, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SceneObject& o = Create("Rect");
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.anchoredPosition = {100, 100};
    rect.size = {100, 60};
    rect.pivot = c.pivot;
    o.GetTransform().SetLocalScale({c.scale, c.scale, 1});
    // Values that no case expects, so a call that returns true without writing its result fails
    // the comparison.
    Vec2 local{-999, -999};
    bool mapped = rect.ScreenPointToLocalPoint(c.screen, nullptr, local);
    EXPECT_EQ(mapped, c.mapped) << c.screen.x << "," << c.screen.y;
    if (mapped) {
      EXPECT_FLOAT_EQ(local.x, c.local.x);
      EXPECT_FLOAT_EQ(local.y, c.local.y);
    }
    EXPECT_EQ(rect.ContainsScreenPoint(c.screen, nullptr), c.inside) << c.screen.x << "," << c.screen.y;
  }
}

// A gamepad's D-pad walks the buttons a tap could reach and A presses the one
// selected; a button under a panel is passed over.
TEST_F(EventSystemTest, TheDpadWalksTheReachableButtonsAndSubmitPressesOne) {
  auto button = [&](const std::string& name, float x, float y) {
    // The name is captured by value because the listener runs long after this helper has returned.
    Widget(name, x, y, 100, 50, nullptr, /*record=*/false).AddComponent<engine::Button>().onClick.AddListener([this, name] {
      journal.push_back(name);
    });
  };
  // Top row: Play, Shop; bottom row: Quit, and Hidden under a panel.
  button("Play", 100, 500);
  button("Shop", 400, 500);
  button("Quit", 100, 200);
  button("Hidden", 400, 200);
  // Covers x 350 to 650 and y 150 to 350, so Hidden lies wholly beneath it while Shop, at y 500
  // and above, stays free.
  Widget("Panel", 350, 150, 300, 200, nullptr, /*record=*/false);
  Frames(1);

  auto& input = runtime.Service<engine::Input>();
  // Press and release each get a frame of their own, so two steps in a row with the same button
  // count as two separate presses.
  auto press = [&](const char* name) {
    input.PressButton(name);
    Frames(1);
    input.ReleaseButton(name);
    Frames(1);
  };
  EXPECT_FALSE(events.SubmitSelected()) << "nothing selected yet";
  struct Step {
    const char* button;
    const char* selected;
  };
  // Every step starts from the selection the previous one left, so the order of the rows matters.
  const Step steps[] = {
      {"NavigateDown", "Play"},   // the first press selects the top-left button
      {"NavigateRight", "Shop"},  //
      {"NavigateRight", "Shop"},  // the edge: stay
      {"NavigateDown", "Quit"},   // Hidden below is covered: the reachable one down there
      {"NavigateLeft", "Quit"},   //
      {"NavigateUp", "Play"},     // straight up beats the diagonal
  };
  for (const Step& s : steps) {
    press(s.button);
    ASSERT_NE(events.SelectedObject(), nullptr) << s.button;
    EXPECT_EQ(events.SelectedObject()->Name(), s.selected) << s.button;
    EXPECT_TRUE(events.SelectionShown());
  }
  press("Submit");
  // The journal was not emptied during the walk, so a lone "Play" also shows that moving the
  // selection pressed nothing.
  EXPECT_EQ(Take(), Journal{"Play"});
  events.Click({450, 525});  // a tap on Shop: its press, and no highlight any more
  EXPECT_FALSE(events.SelectionShown());
  EXPECT_EQ(Take(), Journal{"Shop"});
}

}  // namespace
