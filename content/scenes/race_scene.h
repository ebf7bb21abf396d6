#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/scenes/own_race_track.h"
#include "content/tracks/track_builder.h"
#include "engine/render/material.h"
#include "engine/scene/runtime.h"
#include "game/drift/drift_mode.h"

namespace content {

// The characters of the game; each has a car template of the same name.
const std::vector<std::string>& CharacterNames();

// The shared paint material of a character's car ("<name> Paint"), in the car's own
// colour until the paint shop changes it.
std::shared_ptr<engine::Material> CharacterPaint(engine::Runtime& runtime, const std::string& character);

// Car templates by character name: a kit car with the lap counter, colour, body
// marker, wall-hit sensor and the "Raycast Spot" marker the race scenes rely on.
void AddCarTemplates(engine::Runtime& runtime);

struct RaceSceneOptions {
  int aiCars = 3;               // placed on the grid, named from the name list
  bool offroadSpawner = true;   // adds one more AI car at the back of the grid
  int ownRaceLaps = kOwnRaceLaps;  // of "Drift_RaceTrack", the race of the game's own cars
  std::optional<float> difficulty;  // AI level 0..1; default: the level file's "aiDifficulty"
};

// The AI levels by name: "easy", "normal", "hard", "expert". Empty for any other name.
std::optional<float> DifficultyLevel(std::string_view name);
constexpr float kDefaultDifficulty = 0.6f;  // "normal"
// The AI level of a race scene: its level file's "aiDifficulty" (a name above or a
// number 0..1), normal when the file gives none (or no known one, which is logged).
float LevelDifficulty(const std::string& sceneName);

// How a race scene's drift scorer scores and pays: its level file's "driftMode"
// ("Normal", "Power", "Delay" or "DelayPower") and "xpRatio" (XP per banked drift
// point, 0..10). A field the file leaves out keeps the scorer's default; a bad one is
// logged with the file and field and keeps it too.
struct LevelDriftSetup {
  game::DriftMode mode = game::DriftMode::Normal;
  float xpRatio = 0.1f;
};
LevelDriftSetup LevelDrift(const std::string& sceneName);

// The track file of a race scene: the one named like the level file that names
// the scene ("levels/00_city.json" races on "tracks/00_city.json"); "" if no level does.
std::string TrackNameForScene(const std::string& sceneName);
// The circuit of a race scene, from its track file.
TrackSetup TrackForScene(const std::string& sceneName);

// A lap race: track, race manager, level holder, drift scorer with its panel,
// player spawn point, AI cars, off-road AI spawner, standings and finish screen.
void BuildRaceScene(engine::Scene& scene, const TrackSetup& track, const RaceSceneOptions& options,
                    float difficulty = kDefaultDifficulty, const LevelDriftSetup& drift = {});

// The game's scene list: the title screen first, the garage "_Menu" second (the
// settings panel's exit target), then every level's race scene once, the costume
// screen and "Drift_RaceTrack", the race of the game's own cars.
void AddGameScenes(engine::Runtime& runtime, const RaceSceneOptions& options = {});

}  // namespace content
