/*
 * Builds the smallest race the HUD can run on and gives tests short questions to ask about it. The
 * free functions make single objects with the components the HUD looks for; the fixture's Build
 * combines them, fills in the HUD's references and lets the caller adjust it before create. Build
 * must run before the helpers that read cars or hud, and a second call points the fixture at the
 * new objects.
 */
#pragma once
// Pieces of an own race built in code for the HUD and camera tests: cars
// that stand still unless given a velocity, and the HUD wired to them.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/presentation/ui_manager.h"
#include "game/race/track_manager.h"
#include "game/vehicles/car_engine.h"
#include "runtime_fixture.h"

namespace presentation_test {

// No gravity and no colliders: the car keeps the velocity a test gives it.
inline game::CarEngine& MakeCar(engine::Runtime& rt, const std::string& name) {
  engine::SceneObject& o = rt.CreateObject(name);
  auto& body = o.AddComponent<engine::Rigidbody>();
  body.useGravity = false;
  body.mass = 1200.0f;
  auto& car = o.AddComponent<game::CarEngine>();
  // The HUD takes its tracker for each car from the car's own object, so place and lap tests need
  // this component here.
  o.AddComponent<game::TrackManager>();
  return car;
}

// A button widget at a screen point, for clicks through the event system.
inline engine::Button& MakeButton(engine::Runtime& rt, const std::string& name, engine::Vec2 at) {
  engine::SceneObject& o = rt.CreateObject(name);
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = at;
  // Buttons have to be placed far enough apart that these 120 x 60 areas do not overlap, or a
  // click could reach the wrong one.
  rect.size = {120, 60};
  o.AddComponent<engine::Image>();
  return o.AddComponent<engine::Button>();
}

inline engine::Text& MakeLabel(engine::Runtime& rt, const std::string& name) {
  return rt.CreateObject(name).AddComponent<engine::Text>();
}

class HudTest : public testing_support::RuntimeTest {
 protected:
  static constexpr engine::Vec2 kCamButton{100, 100};

  // Index 0 is the player's car. The pointers do not own the cars; the runtime does, so they end
  // with the scene.
  std::array<game::CarEngine*, 4> cars{};
  game::UiManager* hud = nullptr;
  engine::EventSystem* events = nullptr;
  std::shared_ptr<engine::Material> red = engine::Material::Create("Start Red");
  std::shared_ptr<engine::Material> green = engine::Material::Create("Start Green");
  engine::Renderer* startLight = nullptr;

  // The HUD with three race cameras named as given; `configure` may set fields before its create.
  template <class Configure>
  void Build(const std::vector<std::string>& cameraNames, Configure configure) {
    // Covers the whole function, so no create runs until the last reference is wired and configure
    // has returned.
    engine::Runtime::BuildScope scope(runtime);
    for (int k = 0; k < 4; ++k) cars[k] = &MakeCar(runtime, "Car " + std::to_string(k));
    hud = &Create("HUD").AddComponent<game::UiManager>();
    // Keeps the order of cars, so index k means the same car in the fixture and in the HUD.
    for (auto* c : cars) hud->car.emplace_back(c);
    for (const auto& name : cameraNames) {
      engine::SceneObject& cam = Create(name);
      // Race cameras start hidden, so one that shows later was switched on by the HUD or by the
      // test.
      cam.SetActive(false);
      hud->cameras.emplace_back(cam);
    }
    hud->finalCam = &Create("Final Camera");
    hud->finalCam->SetActive(false);
    // The lamps are left active on purpose of the check that none is lit after Build: the HUD's
    // create has to turn them off.
    for (int k = 0; k < 3; ++k) hud->startLights.emplace_back(Create("Lamp " + std::to_string(k)));
    hud->interiorHi = &Create("Interior Hi");
    hud->interiorLow = &Create("Interior Low");
    hud->speedometer = &Create("Speedometer");
    hud->finalMenu = &Create("Final Menu");
    hud->finalMenu->SetActive(false);
    hud->txtCamName = &MakeLabel(runtime, "Cam Name");
    hud->txtSpeed = &MakeLabel(runtime, "Speed");
    hud->txtKm = &MakeLabel(runtime, "Unit");
    hud->txtSpeedPainel = &MakeLabel(runtime, "Dash Speed");
    hud->txtRPMPainel = &MakeLabel(runtime, "Dash Rpm");
    hud->pos1 = &MakeLabel(runtime, "Place");
    hud->txtLap = &MakeLabel(runtime, "Lap");
    hud->txtFinal = &MakeLabel(runtime, "Final");
    hud->imgGear = &Create("Gear").AddComponent<engine::Image>();
    // One sprite per gear index 0 to 5; a higher gear in a test would need more.
    for (int g = 0; g < 6; ++g) hud->sptGear.push_back(std::make_shared<engine::Sprite>());
    hud->rpmSlider = &Create("Rpm").AddComponent<engine::Slider>();
    hud->rpmSlider->maxValue = 8000.0f;
    hud->lightTextureR = red;
    hud->lightTextureG = green;
    startLight = &Create("Start Light").AddComponent<engine::MeshRenderer>();
    hud->rendStartLight = startLight;
    hud->totalLaps = 3;
    engine::Button& camButton = MakeButton(runtime, "Camera Button", kCamButton);
    camButton.onClick.AddListener([this] { hud->NextCamera(); });
    hud->btoCams = &camButton.GetSceneObject();
    events = &Create("EventSystem").AddComponent<engine::EventSystem>();
    // Last, so that the caller can override any of the wiring above, the wait time or lap count
    // included.
    configure(*hud);
  }
  void Build(const std::vector<std::string>& cameraNames = {"A", "Driver Camera", "C"}) {
    Build(cameraNames, [](game::UiManager&) {});
  }

  // An unset reference counts as hidden. The object's own flag is read, so an inactive parent does
  // not change the answer.
  bool Shown(const engine::Handle<engine::SceneObject>& o) const { return o && o->ActiveSelf(); }
  // Packs the lamps into a mask with lamp k at bit k: lamps 0 and 2 give 1 + 4 = 5. This lets a
  // test state the exact set in one comparison.
  int LampsLit() const {
    int mask = 0;
    for (int k = 0; k < 3; ++k)
      if (Shown(hud->startLights[k])) mask |= 1 << k;
    return mask;
  }
  // True when no car has been started. The negation means at least one car may go, not that all
  // four may.
  bool CarsHeld() const {
    for (auto* c : cars)
      if (c->_start) return false;
    return true;
  }
};

}  // namespace presentation_test
