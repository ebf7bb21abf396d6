/*
 * Builds a small race scene in code and checks the race HUD through what a player sees and taps:
 * which objects are active, what the labels say, which camera is the main one. The fixture
 * registers and loads that scene before each test and keeps a pointer to its UiManager. Tests read
 * the HUD's state through it and move the race on by writing fields, such as the player's
 * progress, then running a few frames. The race opens on the dolly camera with no rig active, so
 * the camera and final menu tests first let the dolly hand over.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/cars/own_car.h"
#include "content/scenes/own_race_hud.h"
#include "engine/app/application.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/texture_image.h"
#include "game/presentation/starting_grid_dolly_cam.h"
#include "game/presentation/surface_cams.h"
#include "game/presentation/time_show.h"
#include "game/presentation/ui_manager.h"
#include "game/race/track_manager.h"
#include "game/vehicles/car_engine.h"
#include "game_fixture.h"

namespace {

constexpr const char* kScene = "Hud Test Race";

// Four of our own cars on a flat ground, with their trackers, and the race HUD.
void BuildHudRace(engine::Scene& scene) {
  engine::Runtime& rt = scene.GetRuntime();
  engine::Runtime::BuildScope scope(rt);
  engine::SceneObject& ground = scene.CreateObject("Ground");
  // A box 1 high centred at y = -0.5 has its top at y = 0, the height the cars are placed at.
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<engine::BoxCollider>().SetSize({400, 1, 400});
  content::OwnRaceHudSetup setup;
  for (int k = 0; k < 4; ++k) {
    engine::SceneObject& root = scene.CreateObject("Car " + std::to_string(k));
    // Two columns and two rows: k % 2 picks x = -2 or 2, and the integer division k / 2 picks z =
    // 0 or -6. Car 3 stands at (2, 0, -6).
    root.GetTransform().SetPosition({(k % 2) * 4.0f - 2.0f, 0, -6.0f * (k / 2)});
    setup.cars[k] = &content::BuildOwnCar(root);
    root.AddComponent<game::TrackManager>();
  }
  // Comes after the loop because the setup must already point at all four cars.
  content::BuildOwnRaceHud(scene, setup);
}

class OwnRaceHudTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    runtime->AddScene(kScene, BuildHudRace);
    Load(kScene);
    hud = runtime->FindObjectOfType<game::UiManager>();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use hud without
    // checking it.
    ASSERT_NE(hud, nullptr);
  }
  // Lets the dolly shot arrive and hand over.
  void SkipOpening() {
    auto* dolly = Find(content::kDollyCameraName)->GetComponent<game::StartingGridDollyCam>();
    // Fast enough for the shot to end within the three frames below.
    dolly->speed = 1000.0f;
    Frames(3);
  }
  int LiveRigs() const {
    int live = 0;
    // Adds each rig's own active flag as 0 or 1. The sum is 0 while the dolly or the final camera
    // has the view.
    for (auto& cam : hud->cameras) live += cam->ActiveSelf();
    return live;
  }
  // Belongs to the loaded scene, so it has to be looked up again after a reload.
  game::UiManager* hud = nullptr;
};

TEST_F(OwnRaceHudTest, TheSceneHoldsEveryPieceTheHudNeeds) {
  EXPECT_EQ(hud->car.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(hud->carControl[k]) << k;
    EXPECT_FALSE(hud->car[k]->_start) << "held on the grid";
  }
  EXPECT_EQ(hud->sptGear.size(), 6u);
  EXPECT_EQ(hud->startLights.size(), 3u);
  EXPECT_EQ(hud->rendStartLight->material, hud->lightTextureR);
  int drivers = 0;
  for (auto& cam : hud->cameras) drivers += cam->Name() == content::kDriverCameraName;
  EXPECT_EQ(drivers, 1);
  EXPECT_EQ(LiveRigs(), 0);
  EXPECT_TRUE(engine::EventSystem::Current());
  // The dolly opens the race.
  EXPECT_EQ(engine::Camera::Main(), Find(content::kDollyCameraName)->GetComponent<engine::Camera>());

  // Mirror and mini-map: the camera draws into the texture the surface's material shows, tinted on.
  for (const char* pair : {"Mirror Camera|Race HUD/Rear View Mirror", "Gps Camera|Race HUD/Mini Map"}) {
    const std::string p(pair);
    // Splits the pair into camera name and surface path. In the second pair the bar is at index
    // 10, so the name is the first 10 characters and the path starts at 11.
    const auto bar = p.find('|');
    SCOPED_TRACE(p);
    auto* cam = Find(p.substr(0, bar))->GetComponent<engine::Camera>();
    auto* surface = Find(p.substr(bar + 1))->GetComponent<engine::TextureImage>();
    ASSERT_TRUE(cam && surface && surface->material);
    ASSERT_TRUE(cam->targetTexture);
    EXPECT_EQ(surface->ShownTexture(), cam->targetTexture.get());
    EXPECT_EQ(surface->material->GetColor("_Color"), engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
  }
}

TEST_F(OwnRaceHudTest, TheCameraButtonCyclesTheRigsOnceTheDollyHasHandedOver) {
  EXPECT_FALSE(Get("Race HUD/Camera Button").ActiveSelf());
  SkipOpening();
  ASSERT_TRUE(Get("Race HUD/Camera Button").ActiveInHierarchy());
  EXPECT_FALSE(Get(content::kDollyCameraName).ActiveSelf());
  EXPECT_EQ(engine::Camera::Main(), hud->cameras[0]->GetComponent<engine::Camera>());
  EXPECT_EQ(TextOf("Race HUD/Camera Button/Label"), "Change camera");

  for (size_t k = 1; k <= hud->cameras.size(); ++k) {
    Tap("Race HUD/Camera Button");
    // Rig 0 is live before the first tap, so tap k brings up rig k, and the last tap wraps round
    // to rig 0.
    const engine::SceneObject& live = *hud->cameras[k % hud->cameras.size()];
    SCOPED_TRACE(live.Name());
    EXPECT_EQ(LiveRigs(), 1);
    EXPECT_TRUE(live.ActiveSelf());
    EXPECT_EQ(engine::Camera::Main(), live.GetComponent<engine::Camera>());
    EXPECT_EQ(TextOf("Race HUD/Camera Button/Label"), live.Name());
    const bool driver = live.Name() == content::kDriverCameraName;
    EXPECT_EQ(Get("Race HUD/Cockpit Dashboard").ActiveSelf(), driver);
    EXPECT_EQ(Get("Race HUD/Speedometer").ActiveSelf(), !driver);
    EXPECT_EQ(hud->car[0]->interiorActive, driver ? 1 : 0);
  }
}

TEST_F(OwnRaceHudTest, PastTheLastLapTheFinalMenuButtonsRestartAndQuit) {
  SkipOpening();
  // Exactly totalLaps full laps already counts as past the last one: with 2 laps, a progress of
  // two lap lengths is lap 3.
  hud->carControl[0]->_progressDistance = hud->totalLaps * game::TrackManager::kLapLength;
  Frames(1);
  ASSERT_TRUE(Get("Race HUD/Final Menu").ActiveInHierarchy());
  EXPECT_TRUE(Get("Final Camera").ActiveSelf());
  EXPECT_EQ(LiveRigs(), 0);
  EXPECT_EQ(TextOf("Race HUD/Final Menu/Final Place"), "You finished 4th.");  // still held: all tied

  // Quit goes first because it only records a request, while Restart replaces the scene and its
  // menu.
  Tap("Race HUD/Final Menu/Quit");
  EXPECT_TRUE(runtime->Service<engine::Application>().QuitRequested());
  Tap("Race HUD/Final Menu/Restart");
  EXPECT_EQ(Scene(), kScene);
  hud = runtime->FindObjectOfType<game::UiManager>();
  EXPECT_FALSE(Get("Race HUD/Final Menu").ActiveSelf());
  EXPECT_TRUE(Get(content::kDollyCameraName).ActiveSelf()) << "the race opens again with the dolly";
}

TEST_F(OwnRaceHudTest, TheTimersDialogueIsDismissedWithItsButton) {
  game::TimeShow* timer = game::TimeShow::instance.Get();
  ASSERT_NE(timer, nullptr);
  timer->Minutes = 0;
  timer->Seconds = 0;
  // Leaves the countdown a single unit, so it runs out within the two frames below.
  timer->MiliSeconds = 1;
  Frames(2);
  ASSERT_TRUE(timer->Show);
  engine::SceneObject& dialogue = *timer->Dialogue;
  ASSERT_TRUE(dialogue.ActiveInHierarchy());
  auto* button = dialogue.GetTransform().Find("Keep racing");
  ASSERT_NE(button, nullptr);
  // Shown after the finish too: it must leave the final menu readable.
  hud->carControl[0]->_progressDistance = hud->totalLaps * game::TrackManager::kLapLength;
  Frames(1);
  ASSERT_TRUE(Get("Race HUD/Final Menu").ActiveInHierarchy());
  const engine::Rect menu = Get("Race HUD/Final Menu").GetComponent<engine::RectTransform>()->ScreenRect();
  const engine::Rect box = dialogue.GetComponent<engine::RectTransform>()->ScreenRect();
  // Two rectangles overlap only when their spans cross on both axes. The strict comparisons let
  // shared edges pass: spans 0 to 10 and 10 to 20 count as apart.
  EXPECT_FALSE(box.x < menu.x + menu.width && menu.x < box.x + box.width && box.y < menu.y + menu.height &&
               menu.y < box.y + box.height)
      << "the dialogue over the final menu";
  ClickAt(button->GetSceneObject().GetComponent<engine::RectTransform>()->ScreenRect().Center());
  EXPECT_FALSE(dialogue.ActiveSelf());
  EXPECT_FALSE(timer->Show);
  EXPECT_EQ(timer->Minutes, timer->DefaultMinutes);
}

}  // namespace
