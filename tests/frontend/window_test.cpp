// A real window (under xvfb-run, or SDL's offscreen driver): the demo scene is drawn,
// keys and clicks reach the engine. Skipped where no window can be opened.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/texture_image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "frontend/demo_scene.h"
#include "frontend/window.h"
#include "runtime_fixture.h"
#include "tools/alloc_counter/alloc_counter.h"

// Counts C++ heap allocations while switched on, to hold drawing to its no-allocation
// rule. AddressSanitizer brings its own operator new, so there the check is skipped.
#if defined(__SANITIZE_ADDRESS__)
#define FRONTEND_COUNTS_ALLOCATIONS 0
#else
// The macro is defined as 0 or 1 in both builds, so the allocation test can read it in an ordinary
// if and still compiles under AddressSanitizer.
#define FRONTEND_COUNTS_ALLOCATIONS 1
#endif

namespace {

using engine::Color;
using engine::KeyCode;
using engine::Vec2;

// The window shows the engine's 1920 x 1080 screen at half size.
constexpr int kWidth = 960;
constexpr int kHeight = 540;
// Test points are given in these engine units with y up; ToWindow turns them into window pixels,
// which are half as many each way.
constexpr float kScreenW = 1920.0f;
constexpr float kScreenH = 1080.0f;

// Fixture that joins a hidden window to the base class's runtime. Tests push SDL events into the
// queue, Step or PumpEvents hands them to the engine, the frame's render hook draws, and PixelAt
// reads the result back. Helpers take engine screen points, so a test need not know how the
// picture sits in the window.
class WindowTest : public testing_support::RuntimeTest {
 protected:
  // Options not set here keep their defaults, and the audio and axis tests depend on that: they
  // expect an open audio device and keys that drive the axes.
  void SetUp() override {
    frontend::WindowOptions options;
    options.title = "frontend test";
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    options.vsync = false;
    std::string error;
    window = frontend::Window::Open(options, &error);
    // A skip in SetUp keeps the test body from running, but TearDown still runs, then with a null
    // window.
    if (!window) GTEST_SKIP() << "no window here: " << error;
    runtime.onRender = [this] { window->Render(runtime); };
  }
  // The hook goes first because its lambda dereferences window; a frame rendered after the reset
  // would go through a null pointer.
  void TearDown() override {
    runtime.onRender = nullptr;
    window.reset();
  }

  // One game frame as the app runs it.
  bool Step() {
    // Events are pumped before the frame so that the frame's components see this frame's input.
    // The return value turns false once something asks the loop to end; the frame is run even
    // then.
    const bool keep = window->PumpEvents(runtime, kFrame);
    runtime.Frame(kFrame);
    return keep;
  }
  void BuildDemo() {
    // The window must therefore be at its final size before this call; the wide window test
    // resizes it first.
    window->PumpEvents(runtime, kFrame);  // screen size first: the UI is laid out from it
    frontend::BuildFrontendDemo(runtime);
  }

  // Static, so that the lambdas without captures in WhatEndsTheLoop can call it. A failed push
  // ends only this helper, not the test that called it.
  static void PushKey(Uint32 type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // Window pixel (y down) of an engine screen point (y up).
  Vec2 ToWindow(Vec2 p) const {
    const frontend::UiViewport& v = window->Viewport();
    // The offsets are counted from the lower left, so y is flipped after they are added. In a 960
    // x 540 window with scale 0.5 and no offset, (1400, 1070) becomes (700, 540 - 535) = (700, 5).
    return {v.offsetX + p.x * v.scale, static_cast<float>(v.windowHeight) - (v.offsetY + p.y * v.scale)};
  }
  // At an engine screen point.
  void PushMouse(Uint32 type, Vec2 p) const {
    SDL_Event e{};
    e.type = type;
    const Vec2 w = ToWindow(p);
    // Cuts to whole pixels. At half scale a pixel is two engine units wide, so an odd coordinate
    // does not come back exactly.
    const int x = static_cast<int>(w.x), y = static_cast<int>(w.y);
    // SDL_Event is a union: motion and button events lay out their fields differently, so only the
    // member that belongs to the type may be filled.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  struct Rgb {
    int r, g, b;
  };
  // Pixel of the last frame at an engine screen point.
  Rgb PixelAt(Vec2 p) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window->ReadPixels(rgba, w, h));
    const Vec2 wp = ToWindow(p);
    const int x = static_cast<int>(wp.x), y = static_cast<int>(wp.y);
    // Four bytes per pixel, rows from the top. Pixel (700, 5) of a 960 wide picture starts at byte
    // (5 * 960 + 700) * 4 = 22000. The point must lie inside the picture, with y above 0: engine y
    // 0 maps to row 540, one below the last.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  static void ExpectNear(Rgb got, Rgb want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
  }
  // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. A missing object
  // is reported and gives a default rect, and the test goes on with that.
  engine::Rect RectOf(const char* name) {
    engine::SceneObject* o = runtime.FindActive(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->GetComponent<engine::RectTransform>()->ScreenRect() : engine::Rect();
  }

  std::unique_ptr<frontend::Window> window;
};

TEST_F(WindowTest, DemoSceneIsDrawnAndSaved) {
  BuildDemo();
  for (int i = 0; i < 5; ++i) Step();

  EXPECT_EQ(window->Width(), kWidth);
  EXPECT_EQ(runtime.Service<engine::Screen>().width, 1920);
  EXPECT_EQ(runtime.Service<engine::Screen>().height, 1080);
  const auto& stats = window->SceneStats();
  EXPECT_TRUE(stats.camera);
  EXPECT_EQ(stats.meshes, 2);         // ground and road
  EXPECT_EQ(stats.meshTriangles, 4);
  EXPECT_EQ(stats.boxes, 6);          // three boxes, the wall, car body and cabin
  EXPECT_EQ(stats.wheels, 4);
  EXPECT_EQ(window->UiWidgetCount(), 8);

  testing_support::TempDir dir;
  const std::string png = dir.File("demo.png");
  ASSERT_TRUE(window->SaveScreenshot(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  // With FRONTEND_SCREENSHOT set to a path, the picture is also written there to be looked at;
  // whether that second save worked is not checked.
  if (const char* keep = std::getenv("FRONTEND_SCREENSHOT")) window->SaveScreenshot(keep);

  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(window->ReadPixels(rgba, w, h));
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  std::set<std::uint32_t> colours;
  // Looks at every seventh pixel, about 74,000 of 518,400. As 960 is not a multiple of 7, the
  // sampled columns shift by one from row to row instead of forming stripes. Each colour is packed
  // into one integer so the set can count the distinct ones.
  for (size_t i = 0; i < rgba.size(); i += 4 * 7)
    colours.insert(rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16);
  EXPECT_GT(colours.size(), 50u) << "a flat picture";

  // The button's own colour near its corner (its caption sits in the middle).
  const engine::Rect button = RectOf(frontend::kDemoButton);
  // Twelve engine units in from the lower left corner are six window pixels.
  ExpectNear(PixelAt({button.x + 12, button.y + 12}), {38, 153, 77}, 6, "button");
  // The sprite the right way up, and read though the texture is not script-readable.
  const engine::Rect badge = RectOf(frontend::kDemoBadge);
  ExpectNear(PixelAt({badge.x + 20, badge.y + 20}), {255, 0, 0}, 8, "badge lower left");
  ExpectNear(PixelAt({badge.XMax() - 20, badge.y + 20}), {0, 0, 255}, 8, "badge lower right");
  ExpectNear(PixelAt({badge.x + 20, badge.YMax() - 20}), {0, 255, 0}, 8, "badge upper left");
  ExpectNear(PixelAt({badge.XMax() - 20, badge.YMax() - 20}), {255, 255, 255}, 8, "badge upper right");
  // Any logged line fails the test. The message is evaluated only on failure, so front() is not
  // called on an empty list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  // Sky at the top edge (fog and background share its colour), away from the label.
  ExpectNear(PixelAt({1400.0f, kScreenH - 10.0f}), {140, 179, 230}, 6, "sky");
}

// Seen from straight above: screen right is +x, screen up is +z.
TEST_F(WindowTest, ShapesTakeTheColourOfTheirRenderer) {
  auto material = [](Color c) {
    auto m = engine::Material::Create("test");
    m->color = c;
    return m;
  };
  auto box = [&](const char* name, engine::Vec3 at, engine::Vec3 size, engine::Transform* parent = nullptr) -> engine::SceneObject& {
    // The collider gives the shape and its size. No renderer is added here, so each caller decides
    // where the colour comes from: the object itself, a child, the parent or the tag.
    engine::SceneObject& o = Create(name, parent);
    o.GetTransform().SetPosition(at);
    o.AddComponent<engine::BoxCollider>().SetSize(size);
    return o;
  };
  engine::SceneObject& cam = Create("Camera");
  cam.SetTag("ViewCamera");
  cam.AddComponent<engine::Camera>().backgroundColor = Color::Black();
  cam.GetTransform().SetPosition({0, 20, 0});
  // The view runs straight down, parallel to the world's up axis, so an up direction has to be
  // given; Forward puts +z at the top of the picture.
  cam.GetTransform().LookAt({0, 0, 0}, engine::Vec3::Forward());

  box("Own", {-5, 0, 5}, {8, 1, 8}).AddComponent<engine::MeshRenderer>().material = material(Color::Red());
  engine::SceneObject& car = box("Car", {5, 0, 5}, {8, 1, 8});  // the look is on a child, as with cars
  Create("Body", &car.GetTransform()).AddComponent<engine::MeshRenderer>().material = material(Color::Blue());
  engine::SceneObject& parent = Create("Parent");
  parent.AddComponent<engine::MeshRenderer>().material = material(Color::Green());
  box("Child", {-5, 0, -5}, {8, 1, 8}, &parent.GetTransform());
  auto& hidden = box("Hidden", {5, 0, -5}, {8, 1, 8}).AddComponent<engine::MeshRenderer>();
  hidden.material = material(Color::White());
  hidden.SetEnabled(false);
  box("Wall", {0, 0, 0}, {2, 1, 2}).SetTag("Wall");
  // This box lies above all the others and is wider than their whole layout, so if triggers were
  // drawn it would cover every point sampled below.
  box("Trigger", {0, 2, 0}, {30, 1, 30}).GetComponent<engine::BoxCollider>()->SetTrigger(true);
  Step();
  Step();

  // The four are Own, Car, Child and Wall.
  EXPECT_EQ(window->SceneStats().boxes, 4);  // hidden and trigger left out
  // Names the channel that is more than twice each of the other two, or '-' if none is. Comparing
  // ratios lets lighting darken a colour without failing the test: {100, 30, 30} is still 'r'.
  auto dominant = [](Rgb p) { return p.r > 2 * p.g && p.r > 2 * p.b ? 'r' : p.g > 2 * p.r && p.g > 2 * p.b ? 'g' : p.b > 2 * p.r && p.b > 2 * p.g ? 'b' : '-'; };
  // The centre is (960, 540) and dx is 270, so the four points are at x 690 or 1230 and y 270 or
  // 810, one for each box around the wall. The same distance serves both axes because the view has
  // one scale.
  const float qx = kScreenW * 0.5f, qy = kScreenH * 0.5f, dx = kScreenH * 0.25f;
  EXPECT_EQ(dominant(PixelAt({qx - dx, qy + dx})), 'r') << "own renderer";
  EXPECT_EQ(dominant(PixelAt({qx + dx, qy + dx})), 'b') << "renderer on a child";
  EXPECT_EQ(dominant(PixelAt({qx - dx, qy - dx})), 'g') << "renderer on the parent";
  ExpectNear(PixelAt({qx + dx, qy - dx}), {0, 0, 0}, 2, "disabled renderer hides its shape");
  const Rgb wall = PixelAt({qx, qy});
  EXPECT_GT(wall.r, wall.g + 40) << "wall tag colour";
  EXPECT_GT(wall.g, 20) << "wall tag colour";
}

TEST_F(WindowTest, KeysReachInputAndDriveTheAxes) {
  auto& input = runtime.Service<engine::Input>();
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  // Pumped without a frame, so the key-down state can be read before runtime.Frame ends it.
  ASSERT_TRUE(window->PumpEvents(runtime, kFrame));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  // The Jump axis is at its full value in the very first frame, unlike Vertical, which eases
  // towards it.
  EXPECT_FLOAT_EQ(input.GetAxis("Jump"), 1.0f);
  const float first = input.GetAxis("Vertical");
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 1.0f);  // eased in, not snapped
  runtime.Frame(kFrame);
  EXPECT_FALSE(input.GetKeyDown(KeyCode::W));  // the frame is over
  // Thirty more frames give the easing time to reach its end value exactly.
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.0f);

  PushKey(SDL_KEYUP, SDL_SCANCODE_W);
  PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  ASSERT_TRUE(window->PumpEvents(runtime, kFrame));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
  EXPECT_FALSE(input.GetButton("Jump"));
  EXPECT_FLOAT_EQ(input.GetAxis("Jump"), 0.0f);
  // One pump after the release the axis has only begun to fall; it reaches zero in the frames
  // below.
  EXPECT_LT(input.GetAxis("Vertical"), 1.0f);
  EXPECT_LT(input.GetAxis("Horizontal"), 0.0f);
  runtime.Frame(kFrame);
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 0.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -1.0f);
}

TEST_F(WindowTest, LosingFocusReleasesEverything) {
  auto& input = runtime.Service<engine::Input>();
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_D);
  for (int i = 0; i < 10; ++i) Step();
  // Makes sure the axis was really deflected, or the zero expected at the end would prove nothing.
  ASSERT_GT(input.GetAxis("Horizontal"), 0.5f);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The event has to carry this window's id to count as its own loss of focus.
  e.window.windowID = SDL_GetWindowID(window->NativeWindow());
  SDL_PushEvent(&e);
  Step();
  // The key-up happens in another window and never comes: nothing may stay held.
  EXPECT_FALSE(input.GetKey(KeyCode::D));
  // Zero after a single frame: losing focus drops the axis at once, where a normal key release
  // lets it ease back.
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.0f);
}

TEST_F(WindowTest, TouchesGetSmallFingerNumbers) {
  auto& input = runtime.Service<engine::Input>();
  // SDL gives finger positions as fractions of the window with y down, and its finger ids can be
  // any number.
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f);
  finger(SDL_FINGERDOWN, 7002, 0.1f, 0.9f);
  window->PumpEvents(runtime, kFrame);
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_TRUE(input.touchSupported);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  // Down 0.25 of the window is up 0.75 of the screen: (960, 810).
  EXPECT_EQ(input.GetTouch(0).position, Vec2(kScreenW * 0.5f, kScreenH * 0.75f));  // y up
  EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(1).fingerId, 1);
  runtime.Frame(kFrame);

  finger(SDL_FINGERMOTION, 7002, 0.2f, 0.9f);
  finger(SDL_FINGERUP, 7001, 0.5f, 0.25f);
  window->PumpEvents(runtime, kFrame);
  // A lifted finger stays in the list for the frame in which it ends, so index 0 is still finger
  // 7001 here.
  EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(1).phase, engine::TouchPhase::Moved);
  // From 0.1 to 0.2 of the width is 192 engine units; the tolerance absorbs float rounding.
  EXPECT_NEAR(input.GetTouch(1).deltaPosition.x, kScreenW * 0.1f, 1e-2f);
  // Ending the frame removes the lifted finger, so 7002 moves to index 0 while keeping its number
  // 1.
  runtime.Frame(kFrame);

  // A new finger takes the freed number; SDL's mouse copy of a touch is not a mouse.
  finger(SDL_FINGERDOWN, 7003, 0.3f, 0.3f);
  SDL_Event fake{};
  fake.type = SDL_MOUSEBUTTONDOWN;
  fake.button.which = SDL_TOUCH_MOUSEID;
  fake.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&fake);
  window->PumpEvents(runtime, kFrame);
  ASSERT_EQ(input.TouchCount(), 2);
  // Index and number differ now: the new finger is second in the list but has taken number 0.
  EXPECT_EQ(input.GetTouch(1).fingerId, 0);
  EXPECT_FALSE(input.GetMouseButtonDown(0));
}

// A phone shows no pads until it is touched: that first touch, on a scene with room
// for them, brings them up, and one on the gas pad drives at once.
TEST_F(WindowTest, TheFirstTouchShowsThePadsAndTheGasPadDrives) {
  auto& input = runtime.Service<engine::Input>();
  Create("Controls");
  window->PumpEvents(runtime, kFrame);
  runtime.Frame(kFrame);
  ASSERT_FALSE(window->TouchPadsShown());

  // The pad's rectangle can be asked for before the pads are shown, which lets the first touch
  // land on it.
  const engine::Rect gas = window->Touch().PadRect(frontend::TouchControls::kThrottle);
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 42;
  // Engine point to window pixel to the 0..1 fraction that SDL's touch events use.
  e.tfinger.x = ToWindow(gas.Center()).x / static_cast<float>(kWidth);
  e.tfinger.y = ToWindow(gas.Center()).y / static_cast<float>(kHeight);
  SDL_PushEvent(&e);
  window->PumpEvents(runtime, kFrame);
  EXPECT_TRUE(window->TouchPadsShown());
  // Full at once, with none of the easing that the W key gets.
  EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
  runtime.Frame(kFrame);
}

TEST_F(WindowTest, WhatEndsTheLoop) {
  struct Case {
    const char* name;
    // A plain function pointer, so the causes can be lambdas only as long as they capture nothing.
    void (*cause)(engine::Runtime&);
  };
  const Case cases[] = {
      {"window closed", [](engine::Runtime&) {
         SDL_Event e{};
         e.type = SDL_QUIT;
         SDL_PushEvent(&e);
       }},
      {"escape", [](engine::Runtime&) { PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE); }},
      {"application quit", [](engine::Runtime& rt) { rt.Service<engine::Application>().Quit(); }},
  };
  for (const auto& c : cases) {
    // A fresh runtime for each case, since a quit asked of one Application would otherwise still
    // stand in the next case. The first pump must return true, which also shows that the window
    // kept nothing from the case before.
    engine::Runtime rt;
    EXPECT_TRUE(window->PumpEvents(rt, kFrame)) << c.name;
    c.cause(rt);
    EXPECT_FALSE(window->PumpEvents(rt, kFrame)) << c.name;
  }
  // Escape is a key like the others before it ends the loop.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  window->PumpEvents(runtime, kFrame);
  EXPECT_TRUE(runtime.Service<engine::Input>().GetKeyDown(KeyCode::Escape));
}

TEST_F(WindowTest, ClicksGoThroughTheEventSystem) {
  BuildDemo();
  Step();
  const engine::Rect button = RectOf(frontend::kDemoButton);
  auto* label = runtime.FindActive(frontend::kDemoLabel)->GetComponent<engine::Text>();

  // Pressed and released in one frame, and over two frames: each is one click.
  PushMouse(SDL_MOUSEBUTTONDOWN, button.Center());
  PushMouse(SDL_MOUSEBUTTONUP, button.Center());
  Step();
  // Searching with the brackets around the number keeps 1 from matching inside a larger count such
  // as 10.
  EXPECT_NE(label->text.find(">1<"), std::string::npos) << label->text;
  PushMouse(SDL_MOUSEMOTION, button.Center());
  PushMouse(SDL_MOUSEBUTTONDOWN, button.Center());
  Step();
  // PushMouse cuts to whole pixels, so this equality needs the button's centre on even engine
  // coordinates.
  EXPECT_EQ(runtime.Service<engine::Input>().MousePosition(), Vec2(button.Center().x, button.Center().y));
  PushMouse(SDL_MOUSEBUTTONUP, button.Center());
  Step();
  EXPECT_NE(label->text.find(">2<"), std::string::npos) << label->text;

  // Pressed on the button, released off it: no click. Beside it: nothing.
  PushMouse(SDL_MOUSEBUTTONDOWN, button.Center());
  Step();
  // Forty engine units left of the button's edge, which is twenty window pixels.
  PushMouse(SDL_MOUSEBUTTONUP, {button.x - 40, button.y});
  Step();
  PushMouse(SDL_MOUSEBUTTONDOWN, {button.x - 40, button.y});
  PushMouse(SDL_MOUSEBUTTONUP, {button.x - 40, button.y});
  Step();
  EXPECT_NE(label->text.find(">2<"), std::string::npos) << label->text;
}

TEST_F(WindowTest, AWiderWindowCentresTheScreen) {
  // Resized before the demo is built, because the UI is laid out from the screen size. The height
  // still sets the scale, 540 / 1080 = 0.5, so the picture is 960 wide and the spare 240 pixels
  // are split into 120 on each side.
  SDL_SetWindowSize(window->NativeWindow(), 1200, 540);
  BuildDemo();
  Step();
  if (window->Width() != 1200) GTEST_SKIP() << "this video driver did not resize";
  EXPECT_FLOAT_EQ(window->Viewport().scale, 0.5f);
  EXPECT_FLOAT_EQ(window->Viewport().offsetX, 120.0f);
  EXPECT_EQ(runtime.Service<engine::Screen>().width, 1920);

  const engine::Rect button = RectOf(frontend::kDemoButton);
  ExpectNear(PixelAt({button.x + 12, button.y + 12}), {38, 153, 77}, 6, "button");
  PushMouse(SDL_MOUSEBUTTONDOWN, button.Center());
  PushMouse(SDL_MOUSEBUTTONUP, button.Center());
  Step();
  EXPECT_NE(runtime.FindActive(frontend::kDemoLabel)->GetComponent<engine::Text>()->text.find(">1<"), std::string::npos);
}

TEST_F(WindowTest, SliderDragsWithTheMouse) {
  BuildDemo();
  Step();
  const engine::Rect r = RectOf("Demo Slider");
  auto* slider = runtime.FindActive("Demo Slider")->GetComponent<engine::Slider>();
  PushMouse(SDL_MOUSEBUTTONDOWN, {r.x + r.width * 0.25f, r.Center().y});
  Step();
  EXPECT_NEAR(slider->Value(), 0.25f, 0.01f);
  // The pointer also moves 30 units up, to show that a drag once begun follows x alone.
  PushMouse(SDL_MOUSEMOTION, {r.x + r.width * 0.8f, r.Center().y + 30});
  Step();
  EXPECT_NEAR(slider->Value(), 0.8f, 0.01f);
  PushMouse(SDL_MOUSEBUTTONUP, {r.x + r.width * 0.8f, r.Center().y});
  // Moves to the slider's left end after the release in the same pump; the value must stay, so
  // events have to be handled in the order they came.
  PushMouse(SDL_MOUSEMOTION, {r.x, r.Center().y});
  Step();
  EXPECT_NEAR(slider->Value(), 0.8f, 0.01f);
}

// Stops the game from inside a frame, as a quit button does.
class QuitAfterFrames : public engine::Component {
 public:
  int framesLeft = 3;
  int framesSeen = 0;
  void OnFrame() override {
    ++framesSeen;
    // Reaches zero only once: later frames count on below zero and do not quit again.
    if (--framesLeft == 0) GetRuntime().Service<engine::Application>().Quit();
  }
};

TEST_F(WindowTest, RunDrivesFramesUntilTheGameQuits) {
  BuildDemo();
  auto& quitter = Create("Quitter").AddComponent<QuitAfterFrames>();
  int ownRenders = 0;
  // Replaces the fixture's hook with a counter, to tell Run's own drawing from the hook's.
  runtime.onRender = [&] { ++ownRenders; };
  window->Run(runtime);
  EXPECT_EQ(quitter.framesSeen, 3);
  EXPECT_EQ(ownRenders, 0);  // Run draws itself while it runs...
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_TRUE(window->ReadPixels(rgba, w, h));
  // One frame by hand after Run; framesSeen was checked before it because this frame raises the
  // count.
  runtime.Frame(kFrame);
  EXPECT_EQ(ownRenders, 1);  // ...and gives the hook back after
}

TEST_F(WindowTest, DropdownListTakesItsOwnClicks) {
  Create("EventSystem").AddComponent<engine::EventSystem>();
  engine::SceneObject& o = Create("Quality");
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = {300, 400};
  rect.size = {200, 32};
  o.AddComponent<engine::Image>();
  auto& dd = o.AddComponent<engine::Dropdown>();
  dd.AddOptions({"Low", "Medium", "High"});
  auto& input = runtime.Service<engine::Input>();
  Step();

  PushMouse(SDL_MOUSEBUTTONDOWN, {300, 400});
  PushMouse(SDL_MOUSEBUTTONUP, {300, 400});
  // Only pumped, so the press can be read before the frame clears it; the click on the option
  // below is read the same way.
  window->PumpEvents(runtime, kFrame);
  EXPECT_TRUE(input.GetMouseButtonDown(0));  // opening is an ordinary press
  runtime.Frame(kFrame);
  // Asks the window's own layout code for option 2 of 3, so the test does not depend on where the
  // list opens.
  const Vec2 high = frontend::WidgetInput::OptionRect(rect.ScreenRect(), 2, 3).Center();
  PushMouse(SDL_MOUSEBUTTONDOWN, high);
  PushMouse(SDL_MOUSEBUTTONUP, high);
  window->PumpEvents(runtime, kFrame);
  EXPECT_FALSE(input.GetMouseButtonDown(0));  // the list's: whatever lies under it gets nothing
  EXPECT_FALSE(input.GetMouseButtonUp(0));
  runtime.Frame(kFrame);
  EXPECT_EQ(dd.Value(), 2);
}

TEST_F(WindowTest, DrawingAllocatesNothingOnceWarm) {
  if (!FRONTEND_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
  BuildDemo();
  // Warm-up: buffers and caches may grow in these frames before counting starts.
  for (int i = 0; i < 10; ++i) Step();
  const long before = alloc_counter::Count();
  for (int i = 0; i < 10; ++i) {
    // Leaves out runtime.Frame, so allocations made by the game's own frame logic are not counted
    // against drawing.
    window->PumpEvents(runtime, kFrame);
    window->Render(runtime);
  }
  EXPECT_EQ(alloc_counter::Count() - before, 0);
}

TEST_F(WindowTest, AudioOpensEvenWithoutASoundCard) {
  EXPECT_TRUE(window->Audio().IsOpen());
  EXPECT_FALSE(window->Audio().DriverName().empty());
}

TEST_F(WindowTest, ScreenshotBeforeAnyFrameIsRefused) {
  testing_support::TempDir dir;
  // No frame has been stepped since SetUp, so there is no picture to save.
  EXPECT_FALSE(window->SaveScreenshot(dir.File("none.png")));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Screenshot: no frame rendered yet"));
}

TEST_F(WindowTest, ACameraPictureShowsOnItsSurface) {
  auto material = [](Color c) {
    auto m = engine::Material::Create("test");
    m->color = c;
    return m;
  };
  engine::SceneObject& cam = Create("Camera");
  cam.SetTag("ViewCamera");
  cam.AddComponent<engine::Camera>().backgroundColor = Color::Black();
  cam.GetTransform().SetPosition({0, 20, 0});
  cam.GetTransform().LookAt({0, 0, 0}, engine::Vec3::Forward());
  // Far off to the side, out of the main camera's sight: a green box and the camera on it.
  engine::SceneObject& box = Create("Box");
  box.GetTransform().SetPosition({500, 0, 0});
  box.AddComponent<engine::BoxCollider>().SetSize({4, 1, 4});
  box.AddComponent<engine::MeshRenderer>().material = material(Color::Green());
  engine::SceneObject& mirror = Create("Mirror Camera");
  mirror.GetTransform().SetPosition({500, 10, 0});
  mirror.GetTransform().LookAt({500, 0, 0}, engine::Vec3::Forward());
  auto& mirrorCam = mirror.AddComponent<engine::Camera>();
  mirrorCam.backgroundColor = Color::Blue();
  // Twice as wide as high, like the 400 x 200 surface, so the picture is not stretched.
  mirrorCam.targetTexture = engine::RenderTexture::Create("Mirror", 128, 64);
  auto surfaceMaterial = material(Color::White());
  // The camera draws into the same texture that the material shows; this shared object is the only
  // link between the two.
  surfaceMaterial->mainTexture = mirrorCam.targetTexture;
  engine::SceneObject& surface = Create("Surface");
  auto& rect = surface.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = {300, 800};
  rect.size = {400, 200};
  surface.AddComponent<engine::TextureImage>().material = surfaceMaterial;
  Step();
  Step();
  // The surface shows the mirror's view: its box in the middle, its background at the edge.
  const Rgb middle = PixelAt({300, 800});
  EXPECT_GT(middle.g, middle.r + 80) << "the box the mirror camera sees";
  // The surface is 400 wide around x 300, so it starts at x 100 and this point lies 10 units
  // inside its left edge.
  const Rgb edge = PixelAt({110, 800});
  EXPECT_GT(edge.b, edge.r + 80) << "the mirror camera's background";
  // The main view itself is untouched by the other camera.
  const Rgb ground = PixelAt({960, 540});
  // The main camera's black background, with no green or blue from the mirror camera's view.
  EXPECT_LT(ground.g + ground.b, 30);
}

}  // namespace
