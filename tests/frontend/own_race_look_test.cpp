// The own race in a real window, judged on its picture: the rear-view mirror shows the
// road behind (it once showed the inside of the car: black). Skipped without a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/store/store.h"
#include "engine/ui/rect_transform.h"
#include "frontend/window.h"
#include "test_window.h"
#include "game/state/scene_names.h"
#include "runtime_fixture.h"
#include "look_window.h"

namespace {

using OwnRaceLook = look_window::LookTest;

TEST_F(OwnRaceLook, TheMirrorShowsTheRoadBehind) {
  Open("own race look test");
  if (IsSkipped()) return;
  content::AddGameScenes(*runtime);
  ASSERT_TRUE(runtime->LoadScene(game::scenes::kRaceTrack));
  runtime->onRender = [&] { window->Render(*runtime); };
  Frames(29);
  const std::vector<std::uint8_t> rgba = Picture();
  const int w = look_window::kWidth, h = look_window::kHeight;
  // On a phone the driving pads sit in the lower corners: no part of the HUD under them.
  EXPECT_EQ(look_window::UnderTouchPads(runtime->ActiveScene()), std::vector<std::string>{});
  engine::SceneObject* mirror = runtime->ActiveScene().FindPath("Race HUD/Rear View Mirror");
  ASSERT_NE(mirror, nullptr) << runtime->ActiveScene().Name();
  // The surface's place in the 1920 x 1080 layout (y up), in the picture's pixels.
  const engine::Rect r = mirror->GetComponent<engine::RectTransform>()->ScreenRect();
  const float sx = static_cast<float>(w) / 1920.0f, sy = static_cast<float>(h) / 1080.0f;
  int lit = 0, total = 0;
  for (int y = static_cast<int>((1080.0f - r.YMax()) * sy) + 2; y < static_cast<int>((1080.0f - r.y) * sy) - 2; ++y)
    for (int x = static_cast<int>(r.x * sx) + 2; x < static_cast<int>(r.XMax() * sx) - 2; ++x, ++total) {
      const size_t i = 4 * (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x));
      lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 90;  // brighter than the inside of a car
    }
  ASSERT_GT(total, 100);
  EXPECT_GT(lit, total / 2) << "of the mirror's pixels show more than black";
}

}  // namespace
