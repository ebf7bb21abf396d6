/*
 * Checks the value rules of the UI widgets and of the listener list they report through, calling
 * them directly without an event system. The pattern is the same for slider, toggle and drop-down:
 * attach a listener that records what it receives, set values, then compare both the value and the
 * notifications. The shared rule is that a listener hears of a change only if the value that can
 * be read really changes, after clamping and rounding, and that the silent setters change the
 * value without telling anyone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "runtime_fixture.h"

namespace {

using engine::Button;
using engine::Dropdown;
using engine::Slider;
using engine::Toggle;

class WidgetTest : public testing_support::RuntimeTest {
 protected:
  // Makes a new scene object on each call, so two widgets in one test share no state.
  template <class T>
  T& Widget(const std::string& name = "Widget") {
    return Create(name).AddComponent<T>();
  }
};

// ---- Event ------------------------------------------------------------------

TEST(UiEvent, ListenersMayChangeTheListWhileItRuns) {
  engine::Event<int> event;
  std::vector<std::string> calls;
  // Declared ahead of the listener because the lambda refers to it. It is read only when the event
  // fires, after AddListener() has stored the id.
  int selfId = 0;
  selfId = event.AddListener([&](int v) {
    calls.push_back("self" + std::to_string(v));
    event.RemoveListener(selfId);
  });
  event.AddListener([&](int v) {
    calls.push_back("adder" + std::to_string(v));
    // Adds on the first invoke only. Without the condition the second invoke would add another
    // listener, and the final count would be 3 instead of 2.
    if (v == 1) event.AddListener([&](int w) { calls.push_back("late" + std::to_string(w)); });
  });
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"self1", "adder1"})) << "an added listener waits for the next invoke";
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"adder2", "late2"})) << "a removed listener is not called again";
  EXPECT_EQ(event.ListenerCount(), 2);
}

TEST(UiEvent, RemoveAllDuringInvokeStopsTheRest) {
  engine::Event<> event;
  int later = 0;
  // The list is emptied while the second listener is still waiting its turn in the same invoke, so
  // that invoke must skip it too, not just later ones.
  event.AddListener([&] { event.RemoveAllListeners(); });
  event.AddListener([&] { ++later; });
  event.Invoke();
  event.Invoke();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(event.ListenerCount(), 0);
}

// ---- Slider -----------------------------------------------------------------

struct SliderCase {
  // Also serves as the name of the generated test, so it must be unique in the table and made of
  // letters and digits only.
  const char* label;
  float minValue, maxValue;
  bool wholeNumbers;
  float start;  // set without notify first
  float set;
  float expected;
  // How many notifications the one SetValue() call should cause, 0 or 1.
  int events;
};
// GoogleTest finds this by argument-dependent lookup and then prints the label in place of the raw
// bytes of the struct.
void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.label; }

class SliderSetValue : public WidgetTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderSetValue, ClampsAndNotifiesOnlyOnChange) {
  const SliderCase& c = GetParam();
  Slider& slider = Widget<Slider>();
  // The range goes in before the start value, so that the start value is judged by the limits of
  // the case and not by the defaults.
  slider.minValue = c.minValue;
  slider.maxValue = c.maxValue;
  slider.wholeNumbers = c.wholeNumbers;
  std::vector<float> received;
  // Attached before the silent set, otherwise the check that nothing fired would prove nothing.
  slider.onValueChanged.AddListener([&](float v) { received.push_back(v); });
  slider.SetValueWithoutNotify(c.start);
  ASSERT_TRUE(received.empty()) << "SetValueWithoutNotify must not fire";

  slider.SetValue(c.set);
  EXPECT_FLOAT_EQ(slider.Value(), c.expected);
  ASSERT_EQ(static_cast<int>(received.size()), c.events);
  if (c.events) {
    EXPECT_FLOAT_EQ(received[0], c.expected) << "listeners get the clamped value";
  }
}

// NaN is unequal even to itself and fails every ordered comparison, so a simple clamp or a "did it
// change" test could let it through. The table expects the old value to stay.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// ClampsOntoCurrent sets 7, which becomes 1, the value already held, so no event follows. In
// WholeStaysInFractionalRange 2.6 lies above the limit of 2.5, and rounding to 3 would leave the
// range, so the result is 2, the largest whole number inside it.
INSTANTIATE_TEST_SUITE_P(
    Table, SliderSetValue,
    ::testing::Values(SliderCase{"InsideRange", 0, 1, false, 0, 0.5f, 0.5f, 1},
                      SliderCase{"AboveMax", 0, 1, false, 0, 5, 1, 1},
                      SliderCase{"BelowMin", 0, 1, false, 0.5f, -3, 0, 1},
                      SliderCase{"SameValue", 0, 1, false, 0.5f, 0.5f, 0.5f, 0},
                      SliderCase{"ClampsOntoCurrent", 0, 1, false, 1, 7, 1, 0},
                      SliderCase{"NegativeRange", -10, -2, false, -5, 0, -2, 1},
                      SliderCase{"WholeRounds", 0, 10, true, 0, 3.6f, 4, 1},
                      SliderCase{"WholeRoundsOntoCurrent", 0, 10, true, 4, 4.2f, 4, 0},
                      SliderCase{"WholeStaysInFractionalRange", 0.5f, 2.5f, true, 1, 2.6f, 2, 1},
                      SliderCase{"NaNIgnored", 0, 1, false, 0.25f, kNaN, 0.25f, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WidgetTest, SliderValueFollowsANarrowedRange) {
  Slider& slider = Widget<Slider>();
  slider.maxValue = 10;
  slider.SetValue(8);
  int events = 0;
  slider.onValueChanged.AddListener([&](float) { ++events; });
  // A plain field assignment with no setter call after it, yet the value that was 8 must read 5 at
  // once.
  slider.maxValue = 5;
  EXPECT_FLOAT_EQ(slider.Value(), 5);
  // The new value is compared with what the slider reads now, 5, and not with the 8 set earlier,
  // so nothing fires.
  slider.SetValue(5);
  EXPECT_EQ(events, 0) << "the value already reads 5";
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1.0f);
  // Half of the narrowed range from 0 to 5 is 2.5, a real change, which accounts for the single
  // event.
  slider.SetNormalizedValue(0.5f);
  EXPECT_FLOAT_EQ(slider.Value(), 2.5f);
  EXPECT_EQ(events, 1);
}

// ---- Toggle -----------------------------------------------------------------

TEST_F(WidgetTest, ToggleFiresOnlyOnChange) {
  struct Step {
    bool set;
    bool notify;
    std::vector<bool> events;  // all received so far
  };
  // The steps build on each other, and the list in each row is everything received up to then. The
  // silent step leaves the list alone but changes the state, so the last step is a change again.
  const Step steps[] = {
      {true, true, {}},              // starts on: no change
      {false, true, {false}},
      {false, true, {false}},        // no change
      {true, false, {false}},        // silent
      {false, true, {false, false}},
  };
  Toggle& toggle = Widget<Toggle>();
  std::vector<bool> received;
  toggle.onValueChanged.AddListener([&](bool on) { received.push_back(on); });
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    if (s.notify)
      toggle.SetIsOn(s.set);
    else
      toggle.SetIsOnWithoutNotify(s.set);
    EXPECT_EQ(toggle.IsOn(), s.set) << "step " << i;
    EXPECT_EQ(received, s.events) << "step " << i;
  }
}

TEST_F(WidgetTest, ToggleClickFlipsOnlyWhenInteractable) {
  Toggle& toggle = Widget<Toggle>();
  engine::PointerEventData data;
  // The handler is called directly with default event data, so this checks the toggle alone,
  // without a ray cast.
  toggle.OnPointerClick(data);
  EXPECT_FALSE(toggle.IsOn());
  toggle.interactable = false;
  toggle.OnPointerClick(data);
  EXPECT_FALSE(toggle.IsOn());
}

// ---- Dropdown ---------------------------------------------------------------

TEST_F(WidgetTest, DropdownClampsIntoItsOptions) {
  struct Case {
    int set;
    int expected;
    bool event;
  };
  // Three options allow 0 to 2. From 0 the value goes to 1, stays at 1, then 5 is cut to 2 and -1
  // to 0; -7 also becomes 0, which is no change, and 2 is a change again. A different row order
  // would need other event flags.
  const Case cases[] = {{1, 1, true}, {1, 1, false}, {5, 2, true}, {-1, 0, true}, {-7, 0, false}, {2, 2, true}};
  Dropdown& dropdown = Widget<Dropdown>();
  engine::Text& caption = Create("Caption").AddComponent<engine::Text>();
  // Linked before any options exist, so the check after AddOptions() shows that adding options
  // alone fills the caption.
  dropdown.captionText = caption;
  dropdown.AddOptions({"Easy", "Normal", "Hard"});
  EXPECT_EQ(caption.text, "Easy");
  std::vector<int> received;
  dropdown.onValueChanged.AddListener([&](int v) { received.push_back(v); });
  for (const Case& c : cases) {
    // Only the growth of the list is compared, which ties an event to its own step.
    size_t before = received.size();
    dropdown.SetValue(c.set);
    EXPECT_EQ(dropdown.Value(), c.expected) << "set " << c.set;
    EXPECT_EQ(received.size() - before, c.event ? 1u : 0u) << "set " << c.set;
    if (c.event) {
      EXPECT_EQ(received.back(), c.expected);
    }
    EXPECT_EQ(caption.text, dropdown.Options()[static_cast<size_t>(c.expected)]);
  }
}

TEST_F(WidgetTest, DropdownWithoutOptionsStaysAtZero) {
  Dropdown& dropdown = Widget<Dropdown>();
  int events = 0;
  dropdown.onValueChanged.AddListener([&](int) { ++events; });
  // With no options every index ends up at 0, the value already held, so this call must not fire
  // either.
  dropdown.SetValue(3);
  EXPECT_EQ(dropdown.Value(), 0);
  EXPECT_EQ(dropdown.CaptionText(), "");

  dropdown.AddOptions({"A", "B"});
  dropdown.SetValue(1);
  dropdown.ClearOptions();
  EXPECT_EQ(dropdown.Value(), 0);
  EXPECT_EQ(events, 1) << "clearing resets the value silently";
}

// ---- Button -----------------------------------------------------------------

TEST_F(WidgetTest, ButtonClicksOnlyWhenInteractableAndActive) {
  struct Case {
    const char* label;
    bool interactable, enabled, active;
    bool clicks;
  };
  const Case cases[] = {{"ready", true, true, true, true},
                        {"not interactable", false, true, true, false},
                        {"disabled", true, false, true, false},
                        {"inactive object", true, true, false, false}};
  for (const Case& c : cases) {
    // A new button for each case, so switches set in one do not carry over. The listener refers to
    // a local counter, which is fine because a button is clicked only within its own pass of the
    // loop.
    Button& button = Widget<Button>(c.label);
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    button.interactable = c.interactable;
    button.SetEnabled(c.enabled);
    button.GetSceneObject().SetActive(c.active);
    // The return value and the listener must agree: Click() reports true exactly when onClick was
    // fired.
    EXPECT_EQ(button.Click(), c.clicks) << c.label;
    EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.label;
  }
}

}  // namespace
