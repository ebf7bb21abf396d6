// The gamepad's way through the menus as a player sees it: on the title, a D-pad press
// rings the first button in the accent colour, the next press moves the ring, and A
// presses the ringed button. Skipped where no window can be opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "content/scenes/garage_scene.h"
#include "content/scenes/race_scene.h"
#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "engine/ui/rect_transform.h"
#include "frontend/window.h"
#include "test_window.h"
#include "runtime_fixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Pixels of the ring's warm yellow in the bands just above and below a widget (a
// 1920 x 1080 screen drawn into the window's 960 x 540 at half scale).
int RingPixels(const std::vector<std::uint8_t>& rgba, int w, int h, const engine::Rect& r) {
  const float s = 0.5f;
  const int x0 = static_cast<int>(r.x * s), x1 = static_cast<int>(r.XMax() * s);
  const int top = h - static_cast<int>(r.YMax() * s), bottom = h - static_cast<int>(r.y * s);
  int n = 0;
  auto yellow = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return p[0] > 220 && p[1] > 170 && p[2] < 110;
  };
  for (int x = x0; x <= x1; ++x)
    for (int d = 1; d <= 10; ++d) n += yellow(x, top - d) + yellow(x, bottom + d);
  return n;
}

TEST(GamepadFocus, TheDpadRingsAButtonAndAPressesIt) {
  testing_support::TempDir dir;
  frontend::WindowOptions options = test_window::Options("gamepad focus test", 960, 540);
  options.keyboardAxes = true;
  std::string error;
  auto window = frontend::Window::Open(options, &error);
  if (!window) GTEST_SKIP() << "no window here: " << error;
  engine::Runtime runtime(std::make_unique<engine::Store>(dir.File("progress.db")));
  content::PrepareGame(runtime);
  window->PumpEvents(runtime, kDt);
  content::AddGameScenes(runtime);
  ASSERT_TRUE(runtime.LoadScene(0));
  runtime.onRender = [&] { window->Render(runtime); };
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      window->PumpEvents(runtime, kDt);
      runtime.Frame(kDt);
    }
  };
  auto& input = runtime.Service<engine::Input>();
  auto press = [&](const char* button) {
    input.PressButton(button);
    frames(1);
    input.ReleaseButton(button);
    frames(2);
  };
  auto rectOf = [&](const char* path) {
    return runtime.ActiveScene().FindPath(path)->GetComponent<engine::RectTransform>()->ScreenRect();
  };
  auto ringsOn = [&](const char* path) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window->ReadPixels(rgba, w, h));
    return RingPixels(rgba, w, h, rectOf(path));
  };
  frames(5);
  const int playBefore = ringsOn("Canvas/PlayButton");
  press("NavigateDown");
  if (const char* keep = std::getenv("FRONTEND_SCREENSHOT")) window->SaveScreenshot(keep);
  EXPECT_GT(ringsOn("Canvas/PlayButton"), playBefore + 200) << "PLAY, the first button, is ringed";
  EXPECT_LT(ringsOn("Canvas/QuitButton"), 50);
  press("NavigateDown");
  EXPECT_GT(ringsOn("Canvas/QuitButton"), 200) << "the ring moved down to QUIT";
  EXPECT_LT(ringsOn("Canvas/PlayButton"), playBefore + 50);
  press("NavigateUp");
  press("Submit");
  frames(2);
  EXPECT_EQ(runtime.ActiveScene().Name(), content::kGarageScene) << "A pressed PLAY";
  runtime.onRender = nullptr;
}

}  // namespace
