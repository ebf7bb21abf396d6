// The garage in a real window, judged on its pictures: the showroom car is the race's
// 3-D car turning on its stand in the character's paint, and a level not yet unlocked
// shows a padlock. Skipped without a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "content/scenes/garage_scene.h"
#include "content/scenes/race_scene.h"
#include "engine/render/material.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/store/store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/texture_image.h"
#include "frontend/window.h"
#include "game/progression/car_customization.h"
#include "runtime_fixture.h"
#include "look_window.h"

namespace {

class GarageLookTest : public look_window::LookTest {
 protected:
  void SetUp() override {
    Open("garage look test");
    if (IsSkipped()) return;
    content::AddGameScenes(*runtime);
    ASSERT_TRUE(runtime->LoadScene(content::kGarageScene));
    Frames(5);
  }
  // The pixels of a widget's rectangle in a picture, a margin in from its edges.
  static std::vector<const std::uint8_t*> Inside(const std::vector<std::uint8_t>& picture, const engine::SceneObject& widget) {
    const engine::Rect r = widget.GetComponent<engine::RectTransform>()->ScreenRect();
    const float s = static_cast<float>(look_window::kWidth) / 1920.0f;
    std::vector<const std::uint8_t*> out;
    for (int y = static_cast<int>((1080.0f - r.YMax()) * s) + 2; y < static_cast<int>((1080.0f - r.y) * s) - 2; ++y)
      for (int x = static_cast<int>(r.x * s) + 2; x < static_cast<int>(r.XMax() * s) - 2; ++x)
        out.push_back(&picture[4 * (static_cast<size_t>(y) * look_window::kWidth + static_cast<size_t>(x))]);
    return out;
  }
  // The showroom surface of the character on show.
  engine::SceneObject* Showroom() {
    std::vector<engine::TextureImage*> images;
    runtime->ActiveScene().FindObjectsOfType(images);
    for (auto* i : images)
      if (i->GetSceneObject().Name() == "ShowroomCar" && i->GetSceneObject().ActiveInHierarchy()) return &i->GetSceneObject();
    return nullptr;
  }
};

// Pixels of a colour close to `c` (each channel within 0.25 of it, after the lighting).
int Painted(const std::vector<const std::uint8_t*>& pixels, engine::Color c) {
  int n = 0;
  for (const std::uint8_t* p : pixels) {
    const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
    // The hue that matters: the paint's strongest channel leads the others as it does in the paint.
    const float lead = std::max({c.r, c.g, c.b});
    const float pl = std::max({r, g, b});
    if (pl < 0.2f) continue;
    n += std::fabs(r / pl - c.r / lead) < 0.25f && std::fabs(g / pl - c.g / lead) < 0.25f && std::fabs(b / pl - c.b / lead) < 0.25f;
  }
  return n;
}

TEST_F(GarageLookTest, TheShowroomCarTurnsOnItsStandInItsPaint) {
  engine::SceneObject* showroom = Showroom();
  ASSERT_NE(showroom, nullptr);
  engine::SceneObject* character = &showroom->GetTransform().Parent()->GetSceneObject();
  auto* custom = character->GetComponent<game::CarCustomization>();
  ASSERT_NE(custom, nullptr);
  const engine::Color factory = custom->carMaterial->color;
  const auto first = Picture();
  const auto a = Inside(first, *showroom);
  ASSERT_GT(a.size(), 1000u);
  EXPECT_GT(Painted(a, factory), static_cast<int>(a.size() / 30)) << "the car on show wears the character's paint";
  Frames(60);
  const auto later = Picture();
  const auto b = Inside(later, *showroom);
  int changed = 0;
  for (size_t i = 0; i < a.size(); ++i) changed += std::abs(a[i][0] - b[i][0]) + std::abs(a[i][1] - b[i][1]) + std::abs(a[i][2] - b[i][2]) > 30;
  EXPECT_GT(changed, static_cast<int>(a.size() / 25)) << "a second later the car has turned";
  // The paint shop equips a colour by setting it on this material: the showroom follows.
  const engine::Color blue{0.1f, 0.25f, 0.9f, 1.0f};
  custom->carMaterial->color = blue;
  const auto third = Picture();  // kept: the pixels point into it
  const auto repainted = Inside(third, *showroom);
  EXPECT_GT(Painted(repainted, blue), static_cast<int>(a.size() / 30));
  EXPECT_LT(Painted(repainted, factory), Painted(a, factory) / 5);
}

// Gold padlock pixels on a locked level's button, none on the first (always open) level.
TEST_F(GarageLookTest, LockedLevelsShowAPadlock) {
  engine::SceneObject* grid = runtime->ActiveScene().FindPath("Canvas/LevelGrid");
  ASSERT_NE(grid, nullptr);
  grid->SetActive(true);
  Frames(2);
  const auto picture = Picture();
  auto gold = [&](const char* level) {
    engine::Transform* button = grid->GetTransform().Find(std::string("Buttons/") + level);
    EXPECT_NE(button, nullptr) << level;
    int n = 0;
    if (button)
      for (const std::uint8_t* p : Inside(picture, button->GetSceneObject())) n += p[0] > 180 && p[1] > 130 && p[2] < 90;
    return n;
  };
  EXPECT_EQ(gold("L1"), 0);
  EXPECT_GT(gold("L2"), 6);
  EXPECT_GT(gold("L80"), 6);
}

}  // namespace
