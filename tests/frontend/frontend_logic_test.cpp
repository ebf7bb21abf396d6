// Frontend pieces that need no display: key mapping, axis smoothing, label markup,
// the camera matrices and the slider / drop-down pointer behaviour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "frontend/gl_math.h"
#include "frontend/key_axis.h"
#include "frontend/keyboard.h"
#include "frontend/rich_text.h"
#include "frontend/widget_input.h"
#include "frontend/window_module.h"
#include "runtime_fixture.h"

namespace {

using engine::Color;
using engine::KeyCode;
using engine::Vec2;
using engine::Vec3;

TEST(FrontendKeys, ScancodesMapToEngineKeys) {
  struct Case {
    SDL_Scancode scancode;
    KeyCode key;
  };
  // Both Return and the keypad's Enter give KeyCode::Return, so the mapping cannot be reversed.
  // SDL numbers the digit 0 after 9, which is why 0 is tested beside 1 and 9. Keys without an
  // engine counterpart, such as Caps Lock, give None.
  const Case cases[] = {
      {SDL_SCANCODE_A, KeyCode::A},           {SDL_SCANCODE_J, KeyCode::J},
      {SDL_SCANCODE_Z, KeyCode::Z},           {SDL_SCANCODE_1, KeyCode::Alpha1},
      {SDL_SCANCODE_9, KeyCode::Alpha9},      {SDL_SCANCODE_0, KeyCode::Alpha0},
      {SDL_SCANCODE_F1, KeyCode::F1},         {SDL_SCANCODE_F12, KeyCode::F12},
      {SDL_SCANCODE_SPACE, KeyCode::Space},   {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
      {SDL_SCANCODE_RETURN, KeyCode::Return}, {SDL_SCANCODE_KP_ENTER, KeyCode::Return},
      {SDL_SCANCODE_UP, KeyCode::UpArrow},    {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
      {SDL_SCANCODE_RSHIFT, KeyCode::RightShift}, {SDL_SCANCODE_LALT, KeyCode::LeftAlt},
      {SDL_SCANCODE_CAPSLOCK, KeyCode::None}, {SDL_SCANCODE_UNKNOWN, KeyCode::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(frontend::KeyCodeFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
}

TEST(FrontendKeys, ScreenYFlipsToEngineAndBack) {
  EXPECT_FLOAT_EQ(frontend::EngineY(0.0f, 720), 720.0f);
  EXPECT_FLOAT_EQ(frontend::EngineY(720.0f, 720), 0.0f);
  // The flip is height minus y and undoes itself: 123.5 becomes 596.5, and then 123.5 again.
  EXPECT_FLOAT_EQ(frontend::EngineY(frontend::EngineY(123.5f, 720), 720), 123.5f);
}

// Each step holds the keys for dt seconds; the value after it is checked.
TEST(FrontendKeyAxis, MovesLikeAGamePad) {
  struct Step {
    bool negative, positive;
    float dt, expected;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Both rates are 3 per second. Holding a key for 0.1 s gives 0.3, and letting go at 1.0 for 0.2
  // s leaves 1 - 0.6 = 0.4. Counter-steering first drops the value to 0 and then moves it to -0.3.
  // Both keys together act like none, so 0.6 falls to 0.3, and a zero or negative dt changes
  // nothing.
  const std::vector<Case> cases = {
      {"rises at sensitivity", {{false, true, 0.1f, 0.3f}, {false, true, 0.1f, 0.6f}}},
      {"stops at one", {{false, true, 1.0f, 1.0f}, {false, true, 1.0f, 1.0f}}},
      {"falls at gravity", {{false, true, 1.0f, 1.0f}, {false, false, 0.2f, 0.4f}, {false, false, 1.0f, 0.0f}}},
      {"negative side", {{true, false, 0.2f, -0.6f}, {true, false, 1.0f, -1.0f}}},
      {"counter-steer snaps through zero", {{false, true, 1.0f, 1.0f}, {true, false, 0.1f, -0.3f}}},
      {"both keys cancel", {{false, true, 0.2f, 0.6f}, {true, true, 0.1f, 0.3f}}},
      {"no time, no change", {{false, true, 0.0f, 0.0f}, {false, true, -1.0f, 0.0f}}},
  };
  for (const auto& c : cases) {
    // The axis keeps its value between updates, so each case needs a fresh one.
    frontend::KeyAxis axis;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      EXPECT_NEAR(axis.Update(s.negative, s.positive, s.dt), s.expected, 1e-5f) << c.name << ", step " << i;
    }
  }
}

TEST(FrontendKeyAxis, WithoutSnapTurnsBackGradually) {
  frontend::KeyAxis axis;
  axis.snap = false;
  axis.Update(false, true, 1.0f);
  // Without the jump to zero the value walks back from 1.0 by 0.1 * 3, which leaves 0.7.
  EXPECT_NEAR(axis.Update(true, false, 0.1f), 0.7f, 1e-5f);
}

TEST(FrontendRichText, MarkupIsTakenOutAndColoursSpans) {
  // Grey is used by none of the colour tags below, so text that wrongly keeps or loses the base
  // colour is noticed.
  const Color base{0.5f, 0.5f, 0.5f, 1.0f};
  struct Expected {
    std::string text;
    Color color;
  };
  struct Case {
    std::string input;
    bool rich;
    std::string plain;
    std::vector<Expected> spans;
  };
  const Color yellowish{1.0f, 208.0f / 255.0f, 0.0f, 1.0f};
  // Bold, italic and size tags vanish without splitting a span, while a colour tag starts a new
  // one and its end returns to the colour outside it. Unknown tags, bad colour values and an
  // unclosed bracket remain as text, though the closing tag after a bad colour is still taken out.
  // Empty input gives no span, not an empty one.
  const std::vector<Case> cases = {
      {"plain", true, "plain", {{"plain", base}}},
      {"<b>Bold</b> and <i>it</i>", true, "Bold and it", {{"Bold and it", base}}},
      {"<size=40>Big</size>", true, "Big", {{"Big", base}}},
      {"a <color=#ffd000>7</color> b", true, "a 7 b", {{"a ", base}, {"7", yellowish}, {" b", base}}},
      {"<color=red>r<color=#00ff0080>g</color>r</color>", true, "rgr",
       {{"r", {1, 0, 0, 1}}, {"g", {0, 1, 0, 128.0f / 255.0f}}, {"r", {1, 0, 0, 1}}}},
      {"<color=\"blue\">q</color>", true, "q", {{"q", {0, 0, 1, 1}}}},
      {"1 < 2 > 0", true, "1 < 2 > 0", {{"1 < 2 > 0", base}}},
      {"<color=nope>x</color>", true, "<color=nope>x", {{"<color=nope>x", base}}},
      {"<unknown>x", true, "<unknown>x", {{"<unknown>x", base}}},
      {"open <b", true, "open <b", {{"open <b", base}}},
      {"<b>raw</b>", false, "<b>raw</b>", {{"<b>raw</b>", base}}},
      {"", true, "", {}},
  };
  // One parser handles every case in turn, so Parse() must also drop the text and spans of the
  // call before.
  frontend::RichText rt;
  for (const auto& c : cases) {
    rt.Parse(c.input, c.rich, base);
    EXPECT_EQ(rt.Plain(), c.plain) << c.input;
    // Stops here on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(rt.Spans().size(), c.spans.size()) << c.input;
    for (size_t i = 0; i < c.spans.size(); ++i) {
      const auto& s = rt.Spans()[i];
      // Span limits are offsets into the plain text, not the marked-up input, and end is one past
      // the last character.
      EXPECT_EQ(rt.Plain().substr(s.begin, s.end - s.begin), c.spans[i].text) << c.input;
      EXPECT_NEAR(s.color.r, c.spans[i].color.r, 1e-3f) << c.input;
      EXPECT_NEAR(s.color.g, c.spans[i].color.g, 1e-3f) << c.input;
      EXPECT_NEAR(s.color.b, c.spans[i].color.b, 1e-3f) << c.input;
      EXPECT_NEAR(s.color.a, c.spans[i].color.a, 1e-3f) << c.input;
    }
  }
}

TEST(FrontendRichText, ColourValues) {
  struct Case {
    const char* value;
    bool ok;
    Color color;
  };
  // Three, six or eight hex digits are accepted, as are colour names in any case and values in
  // quotes. Four digits, letters that are not hex and an empty value are refused.
  const Case cases[] = {
      {"#fff", true, {1, 1, 1, 1}},         {"#FF0000", true, {1, 0, 0, 1}},
      {"#00000000", true, {0, 0, 0, 0}},    {"Yellow", true, {1, 1, 0, 1}},
      {"#ff00", false, {}},                 {"#gg0000", false, {}},
      {"", false, {}},                      {"'white'", true, {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    // Starts outside the normal channel range, so a call that reports success without filling in
    // the colour is caught. After a refusal the content is not checked.
    Color out{9, 9, 9, 9};
    EXPECT_EQ(frontend::RichText::ParseColor(c.value, out), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(out, c.color) << c.value;
    }
  }
}

// The camera matrices must keep the engine's left-handed picture: right on screen is the
// camera's right, up is up, and only points in front are inside the clip range.
TEST(FrontendMatrices, CameraSeesItsOwnAxes) {
  // The camera is both off the origin and turned, so mixing up the order of moving and rotating
  // would show in the results.
  const Vec3 eye{3.0f, 2.0f, -5.0f};
  const engine::Quat rot = engine::Quat::Euler(10.0f, 35.0f, 0.0f);
  // The right-hand matrix applies first: a world point goes into camera space and is then
  // projected.
  const frontend::Mat4 vp = frontend::Mat4::Perspective(60.0f, 16.0f / 9.0f, 0.3f, 100.0f) * frontend::Mat4::View(eye, rot);
  const Vec3 fwd = rot * Vec3::Forward(), right = rot * Vec3::Right(), up = rot * Vec3::Up();

  const Vec3 centre = vp.TransformPoint(eye + fwd * 10.0f);
  EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
  EXPECT_GT(centre.z, -1.0f);
  EXPECT_LT(centre.z, 1.0f);
  // A 60 degree vertical field: at distance 10 the half height is 10 tan 30.
  const float t = std::tan(30.0f * engine::kDeg2Rad);
  // One unit to the right at distance 10 is compared with the half width there: 10 tan 30 is about
  // 5.77, times 16/9 about 10.26, so the point lands near 0.097. The next check does the same
  // upwards without the aspect ratio, about 0.173.
  EXPECT_NEAR(vp.TransformPoint(eye + fwd * 10.0f + right).x, 1.0f / (10.0f * t * 16.0f / 9.0f), 1e-4f);
  EXPECT_NEAR(vp.TransformPoint(eye + fwd * 10.0f + up).y, 1.0f / (10.0f * t), 1e-4f);
  // Nearer points have smaller depth.
  EXPECT_LT(vp.TransformPoint(eye + fwd * 2.0f).z, centre.z);
  // A point on the upper edge of the view must land exactly on the edge of the clip range, y = 1.
  EXPECT_NEAR(vp.TransformPoint(eye + fwd * 10.0f + up * (10.0f * t)).y, 1.0f, 1e-4f);
}

TEST(FrontendMatrices, TrsAndNormalMatrix) {
  const engine::Quat rot = engine::Quat::Euler(0.0f, 90.0f, 0.0f);
  const frontend::Mat4 m = frontend::Mat4::Trs({1, 2, 3}, rot, {2, 1, 4});
  const Vec3 p = m.TransformPoint({1, 0, 0});  // x scaled by 2, turned to -z... by the engine's own rotation
  // Spells out the order Trs() must follow: scale first, (1, 0, 0) to (2, 0, 0), then rotate, then
  // move by (1, 2, 3).
  const Vec3 expected = Vec3{1, 2, 3} + rot * Vec3{2, 0, 0};
  EXPECT_NEAR(p.x, expected.x, 1e-5f);
  EXPECT_NEAR(p.y, expected.y, 1e-5f);
  EXPECT_NEAR(p.z, expected.z, 1e-5f);

  // A face normal of a box squashed in y must stay perpendicular to the squashed face.
  float n[9];
  frontend::NormalMatrix(engine::Quat::Identity(), {1.0f, 0.25f, 1.0f}, n);
  const Vec3 slope{1.0f, 1.0f, 0.0f};  // normal of the plane x + y = c
  // The nine numbers are stored column by column, so x takes n[0] and n[3], and y takes n[1] and
  // n[4]. The third column is left out because the normal has no z part.
  const Vec3 transformed{n[0] * slope.x + n[3] * slope.y, n[1] * slope.x + n[4] * slope.y, 0.0f};
  const Vec3 edge{1.0f * 1.0f, -1.0f * 0.25f, 0.0f};  // an edge in that plane after scaling
  // Dividing by the scale turns (1, 1) into (1, 4), up to a common factor, and its product with
  // the edge is 1 - 1 = 0. Scaling the normal like the box would give (1, 0.25) and 0.9375.
  EXPECT_NEAR(engine::Dot(transformed, edge), 0.0f, 1e-5f);
  // A zero scale gives no infinities.
  frontend::NormalMatrix(engine::Quat::Identity(), {0.0f, 1.0f, 1.0f}, n);
  // The normal matrix needs the inverse of the scale, which does not exist for 0, so that axis has
  // to be treated specially.
  for (float v : n) EXPECT_TRUE(std::isfinite(v));
}

// Slider and drop-down behaviour through the engine's own ray cast.
class FrontendWidgetInputTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override { Create("EventSystem").AddComponent<engine::EventSystem>(); }

  // Unlike a corner-based helper, this leaves the default pivot, so pos is the centre of the
  // widget.
  engine::SceneObject& Widget(const char* name, Vec2 pos, Vec2 size) {
    engine::SceneObject& o = Create(name);
    auto& r = o.AddComponent<engine::RectTransform>();
    r.anchoredPosition = pos;
    r.size = size;
    o.AddComponent<engine::Image>();
    return o;
  }

  // Remembers the dragged slider and the open list from one call to the next, so the order of the
  // pointer calls within a test matters.
  frontend::WidgetInput input;
};

TEST_F(FrontendWidgetInputTest, SliderFollowsTheDraggedPointer) {
  auto& slider = Widget("Slider", {200, 100}, {200, 20}).AddComponent<engine::Slider>();
  slider.minValue = 10.0f;
  slider.maxValue = 20.0f;
  std::vector<float> changes;
  slider.onValueChanged.AddListener([&](float v) { changes.push_back(v); });

  // False means the press is not kept from the engine. The slider spans x 100 to 300, so 150 is
  // 0.25 of the way, and 10 + 0.25 * 10 = 12.5.
  EXPECT_FALSE(input.PointerDown({150, 100}));  // a quarter along
  EXPECT_NEAR(slider.Value(), 12.5f, 1e-4f);
  EXPECT_EQ(input.DraggedSlider(), &slider);
  // The pointer has left the slider in both directions, but the drag belongs to the slider until
  // the release, so it still follows x.
  input.PointerMove({400, 130});  // past the end: clamped
  EXPECT_NEAR(slider.Value(), 20.0f, 1e-4f);
  EXPECT_FALSE(input.PointerUp({400, 130}));
  input.PointerMove({100, 100});  // released: moving does nothing
  EXPECT_NEAR(slider.Value(), 20.0f, 1e-4f);
  // Just 12.5 and 20: neither the release nor the move after it may add a change.
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(FrontendWidgetInputTest, SliderPressesThatDoNotCount) {
  struct Case {
    const char* name;
    bool interactable;
    bool blocked;  // another widget drawn over it
  };
  // The press at x = 110 is 0.05 along the slider, far from the preset 0.5, so a press that
  // wrongly counts is easy to see. The cover is created later and spans x 50 to 350, which puts it
  // on top at that point.
  const Case cases[] = {{"not interactable", false, false}, {"covered", true, true}};
  for (const auto& c : cases) {
    auto& o = Widget(c.name, {200, 100}, {200, 20});
    auto& slider = o.AddComponent<engine::Slider>();
    slider.SetValueWithoutNotify(0.5f);
    slider.interactable = c.interactable;
    engine::SceneObject* cover = c.blocked ? &Widget("Cover", {200, 100}, {300, 60}) : nullptr;
    input.PointerDown({110, 100});
    input.PointerUp({110, 100});
    EXPECT_FLOAT_EQ(slider.Value(), 0.5f) << c.name;
    if (cover) runtime.Destroy(*cover);
    runtime.Destroy(o);
    Frames(1);
  }
}

TEST_F(FrontendWidgetInputTest, DropdownOpensAndChoosesAnOption) {
  auto& dd = Widget("Dropdown", {200, 300}, {160, 30}).AddComponent<engine::Dropdown>();
  dd.AddOptions({"Low", "Medium", "High"});
  std::vector<int> changes;
  dd.onValueChanged.AddListener([&](int v) { changes.push_back(v); });
  const engine::Rect r = dd.GetSceneObject().GetComponent<engine::RectTransform>()->ScreenRect();

  // Click: down and up on it opens the list.
  EXPECT_FALSE(input.PointerDown({200, 300}));
  // The press alone does not open the list. That happens on the release over the same drop-down.
  EXPECT_EQ(input.OpenDropdown(), nullptr);
  EXPECT_FALSE(input.PointerUp({200, 300}));
  ASSERT_EQ(input.OpenDropdown(), &dd);

  // The third option, under the drop-down: the press belongs to the list.
  const Vec2 third = frontend::WidgetInput::OptionRect(r, 2, 3).Center();
  // In engine coordinates y grows upwards, so a smaller y means lower on the screen.
  EXPECT_LT(third.y, r.y);
  // True tells the caller to keep the event from the engine. Both the press and the release are
  // claimed, so a widget lying under the list gets neither half of the click.
  EXPECT_TRUE(input.PointerDown(third));
  EXPECT_TRUE(input.PointerUp(third));
  EXPECT_EQ(dd.Value(), 2);
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(input.OpenDropdown(), nullptr);

  // Open again, press an option but release on another: no choice, list closes.
  input.PointerDown({200, 300});
  input.PointerUp({200, 300});
  EXPECT_TRUE(input.PointerDown(frontend::WidgetInput::OptionRect(r, 0, 3).Center()));
  // The release is still claimed although it chooses nothing, because the press began in the list.
  EXPECT_TRUE(input.PointerUp(frontend::WidgetInput::OptionRect(r, 1, 3).Center()));
  EXPECT_EQ(dd.Value(), 2);

  // Open, then press elsewhere: closes, and that press is the engine's.
  input.PointerDown({200, 300});
  input.PointerUp({200, 300});
  EXPECT_FALSE(input.PointerDown({600, 600}));
  EXPECT_EQ(input.OpenDropdown(), nullptr);
  // Out of three openings only the first made a choice, so only that one was reported.
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(FrontendWidgetInputTest, DropdownThatLosesInteractabilityClosesItsList) {
  auto& dd = Widget("Dropdown", {200, 300}, {160, 30}).AddComponent<engine::Dropdown>();
  dd.AddOptions({"A", "B"});
  input.PointerDown({200, 300});
  input.PointerUp({200, 300});
  ASSERT_EQ(input.OpenDropdown(), &dd);
  dd.interactable = false;
  // No pointer call or frame comes between the switch and this question, so the answer must take
  // interactable into account at the moment it is asked.
  EXPECT_EQ(input.OpenDropdown(), nullptr);
  const engine::Rect r = dd.GetSceneObject().GetComponent<engine::RectTransform>()->ScreenRect();
  // This is where option B was drawn a moment ago. With the list closed, the press passes to the
  // engine and the value stays at 0.
  EXPECT_FALSE(input.PointerDown(frontend::WidgetInput::OptionRect(r, 1, 2).Center()));
  input.PointerUp(frontend::WidgetInput::OptionRect(r, 1, 2).Center());
  EXPECT_EQ(dd.Value(), 0);
}

TEST(FrontendWidgetOptions, ListOpensUpwardsWhenThereIsNoRoomBelow) {
  const engine::Rect low(100, 40, 160, 30);  // 40 px above the screen's bottom edge
  const engine::Rect first = frontend::WidgetInput::OptionRect(low, 0, 3);
  // Only 40 units lie below this drop-down, too few for three options, so the first one starts at
  // or above its top edge at y = 70.
  EXPECT_GE(first.y, low.YMax());
  const engine::Rect high(100, 400, 160, 30);
  EXPECT_LE(frontend::WidgetInput::OptionRect(high, 0, 3).YMax(), high.y);
  // Options never overlap and are found where they are drawn.
  for (const auto& d : {low, high})
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frontend::WidgetInput::OptionAt(d, 3, frontend::WidgetInput::OptionRect(d, i, 3).Center()), i);
  // The drop-down's own rectangle is not part of its list, so a point there gives -1, the answer
  // for no option.
  EXPECT_EQ(frontend::WidgetInput::OptionAt(high, 3, high.Center()), -1);
}

// The executable asks for the table it was built against; a module of another
// version must refuse rather than hand out a layout the caller misreads.
TEST(FrontendWindowModule, HandsOutOnlyTheTableOfItsOwnVersion) {
  const DriftWindowApi* api = drift_window_entry(frontend::kWindowApiVersion);
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->version, frontend::kWindowApiVersion);
  // The caller reaches the module only through these pointers, so an entry left null would turn
  // into a crash at its first use.
  EXPECT_TRUE(api->open && api->close && api->pumpEvents && api->render && api->run && api->waitForFrame && api->saveScreenshot);
  // Tries a version below and the one just above its own. A newer request is refused as well, so
  // only an exact match gets a table.
  for (std::uint32_t other : {0u, frontend::kWindowApiVersion + 1}) EXPECT_EQ(drift_window_entry(other), nullptr) << other;
}

}  // namespace
