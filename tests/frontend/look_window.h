#pragma once
// The small window the look tests draw the game into, their frame step, and what they
// share: the window, a runtime prepared as the game's on a fresh store, frames with the
// window's events pumped, and pictures of one drawn frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/store/store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "frontend/touch_controls.h"
#include "frontend/window.h"
#include "runtime_fixture.h"
#include "test_window.h"

namespace look_window {
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 360;
inline constexpr float kDt = 1.0f / 60.0f;

class LookTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<frontend::Window> window;
  std::unique_ptr<engine::Runtime> runtime;

  // The window and the runtime, its events pumped once; the test is skipped (see
  // IsSkipped()) where no window opens.
  void Open(const char* title) {
    std::string error;
    window = frontend::Window::Open(test_window::Options(title, kWidth, kHeight), &error);
    if (!window) GTEST_SKIP() << "no window here: " << error;
    runtime = std::make_unique<engine::Runtime>(std::make_unique<engine::Store>(dir.File("progress.db")));
    content::PrepareGame(*runtime);
    window->PumpEvents(*runtime, kDt);
  }
  void TearDown() override {
    if (runtime) runtime->onRender = nullptr;
    runtime.reset();
    window.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      window->PumpEvents(*runtime, kDt);
      runtime->Frame(kDt);
    }
  }
  // One drawn frame, its pixels (RGBA rows from the top).
  std::vector<std::uint8_t> Picture() {
    runtime->onRender = [this] { window->Render(*runtime); };
    Frames(1);
    runtime->onRender = nullptr;
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window->ReadPixels(rgba, w, h));
    return rgba;
  }
};


// The drawn widgets of a scene (active images, surfaces and labels) that a phone's
// driving pads would cover, by name.
inline std::vector<std::string> UnderTouchPads(engine::Scene& scene) {
  frontend::TouchControls pads;
  pads.Layout(1920.0f, 1080.0f);
  std::vector<engine::Graphic*> graphics;
  scene.FindObjectsOfType(graphics);
  std::vector<std::string> covered;
  for (const engine::Graphic* g : graphics) {
    const auto* rect = g->GetSceneObject().GetComponent<engine::RectTransform>();
    if (!rect || !g->GetSceneObject().ActiveInHierarchy() || !g->IsEnabledInScene()) continue;
    const engine::Rect r = rect->ScreenRect();
    for (int p = 0; p < frontend::TouchControls::kPadCount; ++p) {
      const engine::Rect& pad = pads.PadRect(static_cast<frontend::TouchControls::Pad>(p));
      if (r.x < pad.XMax() && pad.x < r.XMax() && r.y < pad.YMax() && pad.y < r.YMax()) {
        covered.push_back(g->GetSceneObject().Name());
        break;
      }
    }
  }
  return covered;
}

}  // namespace look_window
