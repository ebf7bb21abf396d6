#include "content/scenes/race_scene.h"

#include <algorithm>
#include <numeric>
#include <set>

#include <nlohmann/json.hpp>

#include "game/race/ghost_car.h"
#include "content/cars/kit_car.h"
#include "content/scenes/garage_scene.h"
#include "content/scenes/paint_colors.h"
#include "content/scenes/race_entry.h"
#include "content/scenes/race_hud.h"
#include "content/scenes/title_scene.h"
#include "content/ui/pause_menu.h"
#include "content/scenes/own_race_track.h"
#include "content/ui/ui_builder.h"
#include "content/scenes/character_selection_scene.h"
#include "content/tracks/track_file.h"
#include "content/visuals/track_dressing.h"
#include "engine/core/data_fields.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/drift/drift_collision.h"
#include "game/drift/drift_manager.h"
#include "game/presentation/start_gantry.h"
#include "game/progression/car_random_color.h"
#include "game/progression/level_manager.h"
#include "game/progression/level_so.h"
#include "game/progression/p_deadbody.h"
#include "game/progression/random_car_names.h"
#include "game/progression/random_color_manager.h"
#include "game/race/car_laps.h"
#include "game/race/lap_race_marshal.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "game/state/scene_names.h"
#include "game/vehicles/ai_drift_scorer.h"
#include "game/vehicles/player_spawn_point.h"
#include "game/vehicles/r_offroad_ai_spawner.h"
#include "game/vehicles/raycast_spot.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/camera_rig.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_registry.h"

namespace content {

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr float kOffWorldDepth = 20.0f;  // metres below the ground at which a car has left the world

struct Character {
  std::string name;
  engine::Color paint;
  float mass;
  float maxSpeed;
  float torque;
};

const std::vector<Character>& Characters() {
  static const std::vector<Character> list = {
      {"Nova", {0.85f, 0.12f, 0.10f, 1.0f}, 1200.0f, 185.0f, 2000.0f},
      {"Kuro", {0.10f, 0.10f, 0.12f, 1.0f}, 1150.0f, 190.0f, 1950.0f},
      {"Blaze", {1.00f, 0.55f, 0.05f, 1.0f}, 1250.0f, 180.0f, 2100.0f},
      {"Viper", {0.15f, 0.75f, 0.25f, 1.0f}, 1180.0f, 188.0f, 2000.0f},
  };
  return list;
}

void BuildCharacterCar(SceneObject& root, const Character& c) {
  KitCarSetup setup;
  setup.mass = c.mass;
  setup.maxSpeed = c.maxSpeed;
  setup.maxMotorTorque = c.torque;
  setup.bodyColor = c.paint;
  setup.bodyMaterial = c.name + " Paint";
  BuildKitCar(root, setup);
  root.AddComponent<game::CarLaps>();
  root.AddComponent<RaceEntry>().car = c.name;
  // The race scene switches these on for AI cars.
  root.AddComponent<game::CarRandomColor>().SetEnabled(false);
  root.AddComponent<game::DriftCollision>();
  if (engine::Transform* body = root.GetTransform().Find("Body")) body->GetSceneObject().AddComponent<game::p_Deadbody>();
  SceneObject& spot = root.GetScene().CreateObject("Raycast Spot", &root.GetTransform());
  // Below the chassis, so the road ray starts outside the car's own colliders.
  spot.GetTransform().SetLocalPosition({0.0f, 0.4f, 0.0f});
  spot.AddComponent<game::RaycastSpot>();
}

}  // namespace

const std::vector<std::string>& CharacterNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& c : Characters()) out.push_back(c.name);
    return out;
  }();
  return names;
}

std::shared_ptr<engine::Material> CharacterPaint(engine::Runtime& runtime, const std::string& character) {
  engine::Color paint = engine::Color::White();
  for (const Character& c : Characters())
    if (c.name == character) paint = c.paint;
  return runtime.GetResources().OwnMaterial(character + " Paint", paint);
}

void AddCarTemplates(engine::Runtime& runtime) {
  for (const Character& c : Characters())
    runtime.GetResources().AddTemplate(c.name, [c](SceneObject& root) { BuildCharacterCar(root, c); });
}

std::optional<float> DifficultyLevel(std::string_view name) {
  if (name == "easy") return 0.3f;
  if (name == "normal") return kDefaultDifficulty;
  if (name == "hard") return 0.85f;
  if (name == "expert") return 1.0f;
  return std::nullopt;
}

namespace {

}  // namespace

namespace {

// The player's car wears the paint equipped in the garage's shop, however the race was
// reached (the garage puts it on the shared paint when it shows the car; a race started
// straight from the command line never passes there). The factory paint is the car's own.
void WearEquippedPaint(engine::Runtime& runtime) {
  const std::string character = game::progress::Get(game::keys::CharacterSelected);
  if (character.empty()) return;
  const int equipped = game::progress::Store().GetInt(game::keys::EquippedColor(character), 0);
  if (equipped <= 0) return;
  const std::vector<PaintColor> colors = LoadPaintColors(runtime.GetResources());
  if (const PaintColor* paint = FindPaintColor(colors, equipped)) CharacterPaint(runtime, character)->color = paint->color;
}

// Five red lamps on the gantry, lit one by one; the cars wait on the grid until they go out.
void AddStartGantry(engine::Scene& scene, const TrackBuild& track) {
  auto& resources = scene.GetRuntime().GetResources();
  auto& start = scene.CreateObject("Start Gantry").AddComponent<game::StartGantry>();
  start.lampOff = resources.OwnMaterial("Start Lamp Off", {0.16f, 0.05f, 0.05f, 1.0f});
  start.lampOn = resources.OwnMaterial("Start Lamp On", {1.0f, 0.12f, 0.08f, 1.0f});
  start.lampOn->SetColor("_EmissionColor", {0.9f, 0.1f, 0.05f, 1.0f});
  start.lamps = BuildStartLamps(track, 5, start.lampOff);
}

}  // namespace

namespace {

// The level file that names the scene, its fields read through the checked reader (its
// pictures are not needed here, and the catalogue's pictures are drawn from the tracks).
struct LevelFile {
  std::string name;  // "00_city"
  engine::DataFields fields;
  nlohmann::json doc;
};
std::optional<LevelFile> LevelFileOf(const std::string& sceneName) {
  for (const engine::TextAsset& asset : engine::Runtime::Current().GetResources().LoadAll(game::LevelSO::kFolder)) {
    engine::DataFields fields("Level file", std::string(game::LevelSO::kFolder) + "/" + asset.name);
    auto doc = fields.Parse(asset.text, "using an all-default level");
    std::string scene;
    if (doc && fields.String(*doc, "sceneName", scene) && scene == sceneName)
      return LevelFile{asset.name, std::move(fields), std::move(*doc)};
  }
  return std::nullopt;
}

}  // namespace

float LevelDifficulty(const std::string& sceneName) {
  auto file = LevelFileOf(sceneName);
  if (!file) return kDefaultDifficulty;
  // A named AI level, or a number 0..1 between them, as the level's calibration needs.
  if (auto it = file->doc.find("aiDifficulty"); it != file->doc.end() && it->is_number()) {
    float level = kDefaultDifficulty;
    return file->fields.Number(file->doc, "aiDifficulty", level, 0.0f, 1.0f) ? level : kDefaultDifficulty;
  }
  std::string name;
  if (!file->fields.String(file->doc, "aiDifficulty", name)) return kDefaultDifficulty;
  const auto level = DifficultyLevel(name);
  if (!level) file->fields.Bad("aiDifficulty", "is not easy, normal, hard, expert or a number 0..1");
  return level.value_or(kDefaultDifficulty);
}

LevelDriftSetup LevelDrift(const std::string& sceneName) {
  LevelDriftSetup setup;
  auto file = LevelFileOf(sceneName);
  if (!file) return setup;
  if (auto it = file->doc.find("driftMode"); it != file->doc.end()) {
    const auto mode = it->is_string() ? game::DriftModeNamed(it->get<std::string>()) : std::nullopt;
    if (mode) setup.mode = *mode;
    else file->fields.Bad("driftMode", "is not Normal, Power, Delay or DelayPower");
  }
  // Negative would take XP for drifting; past 10 a drift would outpay any prize by far.
  file->fields.Number(file->doc, "xpRatio", setup.xpRatio, 0.0f, 10.0f);
  return setup;
}

// The track file shares its level file's name.
std::string TrackNameForScene(const std::string& sceneName) {
  auto file = LevelFileOf(sceneName);
  return file ? file->name : std::string();
}

TrackSetup TrackForScene(const std::string& sceneName) { return LoadTrackFile(TrackNameForScene(sceneName)).desc; }

void BuildRaceScene(engine::Scene& scene, const TrackSetup& trackSetup, const RaceSceneOptions& options,
                    float difficulty, const LevelDriftSetup& driftSetup) {
  engine::Runtime& runtime = scene.GetRuntime();
  // Every AI car of this race draws its own driver from the race seed on its first frame.
  auto& drivers = runtime.Service<vehicle_kit::AIDifficulty>();
  drivers.level = options.difficulty.value_or(difficulty);
  drivers.varyDrivers = true;

  // Services every race scene holds first: colours and names for the AI cars. The
  // colour list is the paint shop's, filled once the garage's shop meets the manager.
  scene.CreateObject("RandomColorManager").AddComponent<game::RandomColorManager>();
  AddEventSystem(scene);
  scene.CreateObject("RandomCarNames").AddComponent<game::RandomCarNames>().names = {
      "Max", "Lena", "Hiro", "Sofia", "Diego", "Yuki", "Omar", "Ines", "Tomas", "Aiko", "Kai", "Mila"};

  TrackBuild track = BuildTrack(trackSetup);
  const TrackScenery scenery = SceneryForTrack(trackSetup);
  DressTrack(track, trackSetup, scenery);
  AddStartGantry(scene, track);
  WearEquippedPaint(runtime);

  SceneObject& managerObject = scene.CreateObject("LapsManager");
  auto& laps = managerObject.AddComponent<game::LapsManager>();
  laps.waypoints = track.waypoints;
  laps.colliderSize = track.checkpointSize;
  scene.CreateObject("LevelManager").AddComponent<game::LevelManager>();
  // A car that falls off the world is put back well before it could fall for long.
  scene.CreateObject("Marshal").AddComponent<game::LapRaceMarshal>().floor = track.groundHeight - kOffWorldDepth;

  SceneObject& driftObject = scene.CreateObject("DriftManager");
  auto& drift = driftObject.AddComponent<game::DriftManager>();
  drift.roadDetection = true;
  drift.driftMode = driftSetup.mode;
  drift.xpRatio = driftSetup.xpRatio;
  laps.drift = drift;

  const int racers = 1 + options.aiCars + (options.offroadSpawner ? 1 : 0);
  BuildRaceHud(scene, laps, drift, racers);
  AddRaceMiniMap(scene, track, racers);
  BuildPauseMenu(scene, nullptr, {1850, 1010}, /*ghostSwitch=*/true);
  // The best lap on this track drives again beside the player (and a faster one replaces it).
  // Named by the track it was built for, not the shared store's last level: another copy
  // of the game may have picked another level since.
  scene.CreateObject("GhostCar").AddComponent<game::GhostCar>().track = trackSetup.name;

  // Grid: the player's slot is drawn from the race seed, the AI cars fill the others in
  // turn (who drives each is drawn too), the off-road spawner's car at the back.
  // Entrant 0 is the player, 1.. the AI cars, the spawner last.
  std::vector<int> order(static_cast<size_t>(racers));
  std::iota(order.begin(), order.end(), 0);
  const int playerSlot = runtime.GetRandom().Range(0, options.aiCars + 1);
  std::rotate(order.begin(), order.begin() + playerSlot, order.begin() + playerSlot + 1);
  auto slotOf = [&](int entrant) { return order[static_cast<size_t>(entrant)]; };
  auto slot = [&](int entrant) { return track.grid[std::min<size_t>(slotOf(entrant), track.grid.size() - 1)]; };
  const auto& names = CharacterNames();
  for (int i = 0; i < options.aiCars; ++i) {
    const engine::Template* t = runtime.GetResources().FindTemplate(names[(i + 1) % names.size()]);
    GridSlot s = slot(i + 1);
    SceneObject& car = runtime.Instantiate(*t, s.position, s.rotation);
    auto* controller = car.GetComponent<vehicle_kit::CarController>();
    controller->playerControlled = true;
    auto* ai = car.GetComponent<vehicle_kit::AICarController>();
    ai->SetEnabled(true);
    ai->aiMode = vehicle_kit::AIMode::FollowWaypoints;
    ai->waypointsContainer = track.container;
    ai->currentWaypoint = s.nextWaypoint;
    car.GetComponent<game::CarRandomColor>()->SetEnabled(true);
    car.GetComponent<RaceEntry>()->gridSlot = slotOf(i + 1);
    game::GiveOwnDriftScorer(car);
  }
  if (options.offroadSpawner) {
    const int entrant = options.aiCars + 1;
    GridSlot s = slot(entrant);
    SceneObject& spawnerObject = scene.CreateObject("OffroadAISpawner");
    spawnerObject.GetTransform().SetPositionAndRotation(s.position, s.rotation);
    spawnerObject.AddComponent<RaceEntry>().gridSlot = slotOf(entrant);
    auto& spawner = spawnerObject.AddComponent<game::r_OffroadAISpawner>();
    // The candidates are references to the car templates, as an editor list holds them: only their names count.
    SceneObject& candidates = scene.CreateObject("SpawnCandidates");
    candidates.SetActive(false);
    for (const auto& n : names)
      spawner.spawningVehicles.emplace_back(
          scene.CreateObject(n, &candidates.GetTransform()).AddComponent<vehicle_kit::CarController>());
    spawner.m_Container = track.container;
    spawner.m_SpawnPoint = s.nextWaypoint;
  }
  GridSlot start = slot(0);
  SceneObject& spawnPoint = scene.CreateObject("PlayerSpawnPoint");
  spawnPoint.GetTransform().SetPositionAndRotation(start.position, start.rotation);
  spawnPoint.AddComponent<RaceEntry>().gridSlot = slotOf(0);
  spawnPoint.AddComponent<game::PlayerSpawnPoint>().fallbackPlayer = CharacterNames().front();

  SceneObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.SetTag("ViewCamera");
  cameraObject.GetTransform().SetPositionAndRotation(start.position + Vec3{0, 3, -8}, start.rotation);
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  cameraObject.AddComponent<vehicle_kit::CameraRig>();
  AddSceneLight(scene, LightFor(scenery.theme), &camera);
}

void AddGameScenes(engine::Runtime& runtime, const RaceSceneOptions& options) {
  // Entry 0 is the first screen; entry 1, where the settings panel's exit leads, the garage.
  runtime.AddScene(kTitleScene, BuildTitleScene);
  runtime.AddScene(kGarageScene, BuildGarageScene);
  std::set<std::string> added = {game::scenes::kRaceTrack};
  for (const auto& level : game::LevelSO::LoadCatalogue()) {
    if (level->sceneName.empty() || !added.insert(level->sceneName).second) continue;
    std::string name = level->sceneName;
    runtime.AddScene(name, [name, options](engine::Scene& s) {
      TrackSetup track = TrackForScene(name);
      track.gridSlots = std::max(track.gridSlots, 2 + options.aiCars);
      BuildRaceScene(s, track, options, LevelDifficulty(name), LevelDrift(name));
    });
  }
  runtime.AddScene(game::scenes::kCharacterSelection, BuildCharacterSelectionScene);
  // The race of the game's own cars, after the levels so the list's first entries stay;
  // the character store's play button loads it.
  runtime.AddScene(game::scenes::kRaceTrack, [laps = options.ownRaceLaps](engine::Scene& s) {
    BuildOwnRaceScene(s, laps);
  });
}

}  // namespace content
