#include "content/scenes/own_race_hud.h"

#include "content/scenes/hud_surfaces.h"

#include <memory>
#include <string>

#include "content/ui/pause_menu.h"
#include "content/ui/ui_builder.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/menus/scene_links.h"
#include "game/presentation/ariel_cam.h"
#include "game/presentation/driver_cam.h"
#include "game/presentation/rotate_camers.h"
#include "game/presentation/starting_grid_dolly_cam.h"
#include "game/presentation/static_cam.h"
#include "game/presentation/surface_cams.h"
#include "game/presentation/time_show.h"
#include "game/presentation/ui_manager.h"
#include "game/state/scene_names.h"
#include "game/vehicles/car_engine.h"
#include "game/menus/back_key.h"

namespace content {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Handle;
using engine::Quat;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

// Darker and more see-through than the menus' panels: the race shows behind it.
const Color kHudPanel{0.05f, 0.06f, 0.09f, 0.72f};
const Color kLampRed{0.95f, 0.08f, 0.05f, 1.0f};
const Color kLampGreen{0.1f, 0.9f, 0.2f, 1.0f};

// Gear digits 1..6 on a 3 x 5 grid, top row first.
constexpr const char* kDigits[6][5] = {
    {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"}, {"###", "#..", "###", "#.#", "###"}};

// The gear indicator's picture of gear number `gear` (0 shows "1").
std::shared_ptr<engine::Sprite> GearSprite(int gear) {
  constexpr int kCell = 8, kMargin = 4, kW = 3 * kCell + 2 * kMargin, kH = 5 * kCell + 2 * kMargin;
  const std::string name = "gear_" + std::to_string(gear + 1);
  auto texture = std::make_shared<engine::Texture2D>(name, kW, kH, true, Color::Clear());
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col) {
      if (kDigits[gear][row][col] != '#') continue;
      for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
          texture->SetPixel(kMargin + col * kCell + x, kH - 1 - (kMargin + row * kCell + y), Color::White());
    }
  return engine::Sprite::Create(texture, engine::Rect(0, 0, kW, kH), name);
}

Transform& Point(engine::Scene& scene, const std::string& name, Transform& parent, Vec3 local, Quat rotation) {
  SceneObject& o = scene.CreateObject(name, &parent);
  o.GetTransform().SetLocalPosition(local);
  o.GetTransform().SetLocalRotation(rotation);
  return o.GetTransform();
}

// A camera object the HUD switches: tagged as the main camera, off until shown.
engine::Camera& RaceCamera(engine::Scene& scene, const std::string& name, float fieldOfView) {
  SceneObject& o = scene.CreateObject(name);
  o.SetTag("ViewCamera");
  o.SetActive(false);
  auto& cam = o.AddComponent<engine::Camera>();
  cam.fieldOfView = fieldOfView;
  return cam;
}

void BuildStartLights(engine::Scene& scene, const OwnRaceHudSetup& setup, game::UiManager& hud) {
  engine::Resources& resources = scene.GetRuntime().GetResources();
  hud.lightTextureR = resources.OwnMaterial("Start Light Red", kLampRed);
  hud.lightTextureG = resources.OwnMaterial("Start Light Green", kLampGreen);
  // Lit lamps glow, so they read in the gantry's shadow too.
  hud.lightTextureR->SetColor("_EmissionColor", {0.85f, 0.08f, 0.04f, 1.0f});
  hud.lightTextureG->SetColor("_EmissionColor", {0.08f, 0.8f, 0.18f, 1.0f});
  std::vector<engine::MeshRenderer*> lamps;
  for (const auto& lamp : setup.startLamps)
    if (lamp) lamps.push_back(lamp.Get());
  if (lamps.empty()) {
    // Over the track ahead of the grid, high above the cars.
    SceneObject& gantry = scene.CreateObject("Start Lights");
    gantry.GetTransform().SetPositionAndRotation(setup.gridPosition + setup.gridRotation * Vec3{0, 5.5f, 14.0f},
                                                 setup.gridRotation);
    for (int k = 0; k < 3; ++k) {
      SceneObject& lamp = scene.CreateObject("Lamp " + std::to_string(k + 1), &gantry.GetTransform());
      lamp.GetTransform().SetLocalPosition({(k - 1) * 1.8f, 0, 0});
      lamp.AddComponent<engine::BoxCollider>().SetSize({1.2f, 1.2f, 0.3f});
      lamps.push_back(&lamp.AddComponent<engine::MeshRenderer>());
    }
  }
  for (engine::MeshRenderer* lamp : lamps) {
    lamp->material = hud.lightTextureR;
    hud.startLights.emplace_back(lamp->GetSceneObject());
  }
  // The last lamp stays lit after the start and turns green with it.
  hud.rendStartLight = *lamps.back();
}

void BuildCameras(engine::Scene& scene, const OwnRaceHudSetup& setup, game::UiManager& hud) {
  game::CarEngine* player = setup.cars[0];
  Transform& car = player->GetTransform();

  // 0: behind and above the car, eased like the driver's view.
  auto& chase = RaceCamera(scene, "Chase Camera", 35.0f).GetSceneObject().AddComponent<game::DriverCam>();
  chase._car = player;
  chase._target = Point(scene, "Chase Point", car, {0, 2.4f, -6.5f}, Quat::Euler(8, 0, 0));
  chase._rotationalDamping = 6.0f;
  hud.cameras.emplace_back(chase.GetSceneObject());

  auto& driver = RaceCamera(scene, kDriverCameraName, 40.0f).GetSceneObject().AddComponent<game::DriverCam>();
  driver._car = player;
  // The driver's eye at the windscreen: the body has no modelled cockpit to look out of.
  driver._target = Point(scene, "Driver Seat", car, {0, 1.2f, 0.85f}, Quat::Euler(3, 0, 0));
  hud.cameras.emplace_back(driver.GetSceneObject());

  auto& aerial = RaceCamera(scene, "Aerial Camera", 45.0f).GetSceneObject().AddComponent<game::ArielCam>();
  aerial.Target = car;
  aerial._transform = aerial.GetTransform();
  aerial.Offset = {0, 32.0f, -20.0f};
  hud.cameras.emplace_back(aerial.GetSceneObject());

  auto& trackside = RaceCamera(scene, "Trackside Camera", 30.0f).GetSceneObject().AddComponent<game::StaticCam>();
  trackside.GetTransform().SetPosition(setup.tracksidePosition);
  trackside.target = car;
  hud.cameras.emplace_back(trackside.GetSceneObject());

  // Rides with the car; a one-finger drag swings it round.
  auto& orbit = RaceCamera(scene, "Orbit Camera", 60.0f).GetSceneObject().AddComponent<game::RotateCamers>();
  orbit.GetTransform().SetParent(&car, false);
  orbit.GetTransform().SetLocalPosition({0, 3.0f, -9.0f});
  orbit.GetTransform().SetLocalRotation(Quat::LookRotation({0, -2.2f, 9.0f}));
  orbit.VehicleModels = car;
  hud.cameras.emplace_back(orbit.GetSceneObject());

  auto& ending = RaceCamera(scene, "Final Camera", 45.0f).GetSceneObject().AddComponent<game::ArielCam>();
  ending.Target = car;
  ending._transform = ending.GetTransform();
  ending.Offset = {0, 6.0f, -14.0f};
  ending.OrbitSpeed = 20.0f;
  hud.finalCam = ending.GetSceneObject();
}

void BuildSurfaces(engine::Scene& scene, const OwnRaceHudSetup& setup, Transform& canvas) {
  Transform& car = setup.cars[0]->GetTransform();

  auto mirrorMaterial = engine::Material::Create("Rear View Surface");
  engine::Camera& mirrorCam = SurfaceCamera(scene, "Mirror Camera", mirrorMaterial, 512, 160);
  mirrorCam.fieldOfView = 40.0f;
  auto& mirror = mirrorCam.GetSceneObject().AddComponent<game::MirrorCam>();
  mirror.RearViewMaterial = mirrorMaterial;
  // Over the roof's rear edge: from the seat it saw only the inside of the cabin.
  mirror.mirrorTarget = Point(scene, "Mirror Point", car, {0, 1.75f, -0.6f}, Quat::Euler(4, 180, 0));
  // Right of centre, so the start lamps on the gantry above the road stay in sight.
  Surface(scene, "Rear View Mirror", &canvas, {1330, 1010}, {420, 120}, mirrorMaterial);

  // Straight down from high above the car, turning with it; left, above the touch pads.
  AddMiniMap(scene, canvas, Point(scene, "Map Point", car, {0, 80.0f, 0}, Quat::Euler(90, 0, 0)), {180, 480}, {300, 300}, 60.0f, 256);
}

void BuildPanels(engine::Scene& scene, const OwnRaceHudSetup& setup, game::UiManager& hud, Transform& canvas) {
  Handle<game::UiManager> h(hud);

  // Speed, unit, gear and the rev bar, on the right above the touch pads.
  const Vec2 at{1720, 540};
  engine::Image& speedo = UiPanel(scene, "Speedometer", &canvas, at, {360, 220}, kHudPanel);
  Transform* s = &speedo.GetTransform();
  hud.speedometer = speedo.GetSceneObject();
  hud.txtSpeed = UiLabel(scene, "Speed", s, at + Vec2{-60, 30}, {220, 100}, "000", 84);
  hud.txtKm = UiLabel(scene, "Speed Unit", s, at + Vec2{100, 0}, {110, 40}, "Km/h", 28);
  for (int g = 0; g < 6; ++g) hud.sptGear.push_back(GearSprite(g));
  engine::Image& gear = UiPanel(scene, "Gear", s, at + Vec2{110, 65}, {40, 60}, Color::White(), hud.sptGear[0]);
  gear.raycastTarget = false;
  hud.imgGear = gear;
  engine::Image& bar = UiPanel(scene, "Rpm Bar", s, at + Vec2{0, -80}, {320, 22}, {0.9f, 0.35f, 0.1f, 1.0f});
  bar.raycastTarget = false;
  auto& rpm = bar.GetSceneObject().AddComponent<engine::Slider>();
  rpm.maxValue = 7000.0f;
  rpm.interactable = false;
  hud.rpmSlider = rpm;

  // Place and lap, top left.
  UiLabel(scene, "Place Heading", &canvas, {110, 1010}, {120, 60}, "POS", 34);
  hud.pos1 = UiLabel(scene, "Place", &canvas, {200, 1010}, {80, 60}, "4", 52);
  UiLabel(scene, "Place Total", &canvas, {270, 1010}, {80, 60}, "/4", 34);
  UiLabel(scene, "Lap Heading", &canvas, {110, 940}, {120, 60}, "LAP", 34);
  hud.txtLap = UiLabel(scene, "Lap", &canvas, {200, 940}, {80, 60}, "1", 52);
  UiLabel(scene, "Lap Total", &canvas, {270, 940}, {80, 60}, "/" + std::to_string(setup.totalLaps), 34);

  // The camera button names the live camera; it appears once the dolly has handed over.
  engine::Button& cams = UiButton(scene, kCameraButtonName, &canvas, {1730, 1010}, {320, 70}, "Change camera", menu_colors::kButton,
                                  [h] { if (h) h->NextCamera(); });
  hud.btoCams = cams.GetSceneObject();
  hud.txtCamName = cams.GetTransform().Find("Label")->GetSceneObject().GetComponent<engine::Text>();
  cams.GetSceneObject().SetActive(false);

  // The cockpit's dashboard, shown with the driver's view only.
  engine::Image& dash = UiPanel(scene, "Cockpit Dashboard", &canvas, {960, 80}, {720, 140}, kHudPanel);
  Transform* d = &dash.GetTransform();
  hud.interiorHi = dash.GetSceneObject();
  hud.txtSpeedPainel = UiLabel(scene, "Dashboard Speed", d, {820, 80}, {320, 90}, "000 Km/h", 56);
  hud.txtRPMPainel = UiLabel(scene, "Dashboard Rpm", d, {1090, 80}, {200, 90}, "0", 56);
  UiLabel(scene, "Dashboard Rpm Unit", d, {1240, 70}, {100, 50}, "rpm", 28);

  // The end-of-race menu.
  engine::Image& menu = UiPanel(scene, "Final Menu", &canvas, {960, 540}, {760, 420}, kHudPanel);
  Transform* m = &menu.GetTransform();
  hud.finalMenu = menu.GetSceneObject();
  UiLabel(scene, "Final Title", m, {960, 680}, {700, 70}, "Race over", 44);
  hud.txtFinal = UiLabel(scene, "Final Place", m, {960, 580}, {700, 90}, game::UiManager::FinalSentence(4), 60);
  UiButton(scene, "Restart", m, {730, 420}, {220, 80}, "Restart", menu_colors::kButton, [h] { if (h) h->SceneLoad(); });
  // Back to the garage by name, as any screen's scene button does.
  engine::Button& garage = UiButton(scene, "Garage", m, {960, 420}, {220, 80}, "Garage", menu_colors::kGo);
  garage.GetSceneObject().AddComponent<game::BackTarget>();
  Handle<game::LoadSceneManager> loader(garage.GetSceneObject().AddComponent<game::LoadSceneManager>());
  garage.onClick.AddListener([loader] { if (loader) loader->LoadSceneName(game::scenes::kMenu); });
  UiButton(scene, "Quit", m, {1190, 420}, {220, 80}, "Quit", menu_colors::kDim, [h] { if (h) h->Quit(); });
  menu.GetSceneObject().SetActive(false);
}

void BuildTimer(engine::Scene& scene) {
  SceneObject& o = scene.CreateObject("Count-down Timer");
  auto& timer = o.AddComponent<game::TimeShow>();
  Handle<game::TimeShow> t(timer);
  // A child of the timer, so it goes wherever the timer goes.
  // Low on the screen, clear of the final menu in the middle.
  engine::Image& dialogue = UiPanel(scene, "Timer Dialogue", &o.GetTransform(), {960, 170}, {620, 200}, kHudPanel);
  UiLabel(scene, "Timer Message", &dialogue.GetTransform(), {960, 210}, {580, 60}, "Another minute of racing!", 36);
  UiButton(scene, "Keep racing", &dialogue.GetTransform(), {960, 125}, {280, 70}, "Keep racing", menu_colors::kButton,
           [t] { if (t) t->HideDialogue(); });
  timer.Dialogue = dialogue.GetSceneObject();
  dialogue.GetSceneObject().SetActive(false);
}

void BuildDolly(engine::Scene& scene, const OwnRaceHudSetup& setup, game::UiManager& hud) {
  SceneObject& grid = scene.CreateObject("Grid Point");
  grid.GetTransform().SetPositionAndRotation(setup.gridPosition, setup.gridRotation);
  SceneObject& o = scene.CreateObject(kDollyCameraName);
  o.SetTag("ViewCamera");
  o.AddComponent<engine::Camera>().fieldOfView = 50.0f;
  auto& dolly = o.AddComponent<game::StartingGridDollyCam>();
  dolly.target = grid.GetTransform();
  dolly.camManager = hud;
  // Beside the front row; the shot starts further out ahead and above, looking back at the grid.
  dolly.targetOffSet = {7.0f, 3.0f, 4.0f};
  const Vec3 start = setup.gridPosition + setup.gridRotation * Vec3{16.0f, 9.0f, 16.0f};
  o.GetTransform().SetPositionAndRotation(start, Quat::LookRotation(setup.gridPosition - start));
}

}  // namespace

game::UiManager& BuildOwnRaceHud(engine::Scene& scene, const OwnRaceHudSetup& setup) {
  engine::Runtime::BuildScope scope(scene.GetRuntime());
  SceneObject& canvas = UiRect(scene, "Race HUD", nullptr, {960, 540}, {1920, 1080});
  auto& hud = canvas.AddComponent<game::UiManager>();
  for (game::CarEngine* car : setup.cars) hud.car.emplace_back(car);
  hud.totalLaps = setup.totalLaps;
  // Seen through the windows from outside; the dashboard stands in for it in the driver's view.
  SceneObject& interior = scene.CreateObject("Interior Low", &setup.cars[0]->GetTransform());
  interior.GetTransform().SetLocalPosition({0, 0.95f, -0.1f});
  interior.AddComponent<engine::MeshRenderer>().material =
      scene.GetRuntime().GetResources().OwnMaterial("Cockpit", {0.12f, 0.12f, 0.14f, 1.0f});
  hud.interiorLow = interior;

  BuildStartLights(scene, setup, hud);
  BuildCameras(scene, setup, hud);
  BuildSurfaces(scene, setup, canvas.GetTransform());
  BuildPanels(scene, setup, hud, canvas.GetTransform());
  BuildDolly(scene, setup, hud);
  BuildTimer(scene);
  BuildPauseMenu(scene, nullptr, {1850, 905}, /*ghostSwitch=*/true);
  AddEventSystem(scene);
  return hud;
}

}  // namespace content
