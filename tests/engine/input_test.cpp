/*
 * Drives Input by hand and checks what game code would read from it, frame by frame. Events are
 * fed between calls to Frames, and reads happen either inside a component's OnFrame or directly in
 * the test. One parameterised test puts keys, mouse buttons and named buttons through the same
 * sequence. The rest cover ignored codes, axes that keep their value, and touches from start to
 * end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "runtime_fixture.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;

// Samples a switch in every per-frame hook, as game code reads input.
class Sampler : public engine::Component {
 public:
  // Must be set before the first frame runs, since calling an empty std::function throws.
  std::function<std::string()> sample;
  std::vector<std::string> seen;
  void OnFrame() override { seen.push_back(sample()); }
};

class InputTest : public testing_support::RuntimeTest {
 protected:
  // The base fixture is built first, so runtime exists when this reference is bound.
  Input& input = runtime.Service<Input>();
};

// Keys, mouse buttons and named buttons share the pressed/held/released rules.
struct SwitchKind {
  const char* label;
  // The callables hide which Input methods a kind uses, so the test body stays the same for all of
  // them.
  std::function<void(Input&)> press, release;
  std::function<bool(const Input&)> held, down, up;
};
// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const SwitchKind& k, std::ostream* os) { *os << k.label; }

class InputSwitch : public InputTest, public ::testing::WithParamInterface<SwitchKind> {
 protected:
  // One letter per flag in a fixed order, with a dash for false: "HD-" is held and just pressed,
  // "--U" is just released.
  std::string State() {
    const SwitchKind& k = GetParam();
    return std::string(k.held(input) ? "H" : "-") + (k.down(input) ? "D" : "-") + (k.up(input) ? "U" : "-");
  }
};

TEST_P(InputSwitch, DownAndUpLastOneFrame) {
  const SwitchKind& k = GetParam();
  auto& sampler = Create("Reader").AddComponent<Sampler>();
  sampler.sample = [this] { return State(); };

  Frames(1);
  k.press(input);
  Frames(1);
  Frames(1);
  k.press(input);  // repeat while held: no new down
  Frames(1);
  k.release(input);
  Frames(1);
  Frames(1);
  k.press(input);  // a tap between two frames shows both
  k.release(input);
  Frames(1);
  k.release(input);  // releasing a released switch: nothing
  Frames(1);
  // One entry per Frames(1) call. The tap gives "-DU" because both edges are remembered although
  // the switch is no longer held when the frame samples it.
  EXPECT_EQ(sampler.seen, (std::vector<std::string>{"---", "HD-", "H--", "H--", "--U", "---", "-DU", "---"}));
  EXPECT_EQ(State(), "---");
}

// The last argument names each test after its label, so labels must be unique and use only
// characters valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InputSwitch,
    ::testing::Values(
        SwitchKind{"Key", [](Input& i) { i.PressKey(KeyCode::Space); }, [](Input& i) { i.ReleaseKey(KeyCode::Space); },
                   [](const Input& i) { return i.GetKey(KeyCode::Space); },
                   [](const Input& i) { return i.GetKeyDown(KeyCode::Space); },
                   [](const Input& i) { return i.GetKeyUp(KeyCode::Space); }},
        SwitchKind{"Mouse", [](Input& i) { i.PressMouse(1); }, [](Input& i) { i.ReleaseMouse(1); },
                   [](const Input& i) { return i.GetMouseButton(1); },
                   [](const Input& i) { return i.GetMouseButtonDown(1); },
                   [](const Input& i) { return i.GetMouseButtonUp(1); }},
        SwitchKind{"Button", [](Input& i) { i.PressButton("Jump"); }, [](Input& i) { i.ReleaseButton("Jump"); },
                   [](const Input& i) { return i.GetButton("Jump"); },
                   [](const Input& i) { return i.GetButtonDown("Jump"); },
                   [](const Input& i) { return i.GetButtonUp("Jump"); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(InputTest, KeysAreIndependentAndOutOfRangeCodesAreIgnored) {
  input.PressKey(KeyCode::W);
  input.PressKey(KeyCode::None);
  input.PressKey(KeyCode::Count);
  input.PressMouse(7);
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_FALSE(input.GetKey(KeyCode::S));
  EXPECT_FALSE(input.GetKey(KeyCode::None));
  EXPECT_FALSE(input.GetMouseButton(7));
  // A press shows at once, before any frame has run; the frame below then clears the down edge but
  // leaves the key held.
  EXPECT_TRUE(input.AnyKeyDown());
  Frames(1);
  EXPECT_TRUE(input.AnyKey());
  EXPECT_FALSE(input.AnyKeyDown());
  // Despite its name, the reset also releases held keys.
  input.ResetInputAxes();
  EXPECT_FALSE(input.AnyKey());
}

TEST_F(InputTest, AxesHoldTheirValueUntilChanged) {
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
  input.SetAxis("Horizontal", -0.75f);
  input.SetAxis("Vertical", 1.0f);
  // Unlike down and up edges, axis values are not cleared when a frame ends.
  Frames(3);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.75f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 1.0f);
  input.SetAxis("Horizontal", 0.25f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.25f);
  input.ResetInputAxes();
  EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, TouchesGoThroughTheirPhases) {
  // The first argument is the touch's id, while GetTouch takes a position in the list: id 1 is at
  // index 0 here.
  input.BeginTouch(1, {10, 10});
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  Frames(1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

  input.MoveTouch(1, {14, 10});
  // The deltas are (4, 0) and then (6, 3), which sum to the (10, 3) expected below.
  input.MoveTouch(1, {20, 13});
  input.BeginTouch(2, {300, 40});
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, engine::Vec2(10, 3)) << "moves in one frame add up";
  EXPECT_EQ(input.GetTouch(0).position, engine::Vec2(20, 13));
  // A frame clears the movement, so a touch that stays put reports a zero delta.
  Frames(1);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, engine::Vec2(0, 0));

  // Finished touches stay listed until the next frame, so game code can see how they ended and
  // index 1 still reaches the second touch.
  input.EndTouch(1);
  input.CancelTouch(2);
  input.MoveTouch(1, {50, 50});  // after its end: ignored
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).position, engine::Vec2(20, 13));
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Canceled);
  Frames(1);
  EXPECT_EQ(input.TouchCount(), 0);
}

}  // namespace
