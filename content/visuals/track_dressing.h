#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "content/tracks/track_builder.h"
#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {
class Camera;
class Material;
class MeshRenderer;
class Scene;
}  // namespace engine

namespace content {

enum class SceneryTheme { City, Harbour, Canyon, Airfield };

// How a track is dressed: the look of its surroundings and how many trackside objects
// stand around it. The objects' places come from the track's own line and the seed, so
// every track looks different and each looks the same every time.
struct TrackScenery {
  SceneryTheme theme = SceneryTheme::City;
  int objects = 110;          // trackside objects tried around the loop
  std::uint32_t seed = 1;
  float kerbTurnRate = 1.2f;  // degrees of heading per metre from which a corner gets kerbs
};

// The sky, light and fog colours that go with a theme.
struct SceneryLight {
  engine::Color sky, fog, ambient;
  float fogStart = 60.0f, fogEnd = 420.0f;
};
SceneryLight LightFor(SceneryTheme theme);

// The scenery a track gets from its name ("... Harbour ...", "Canyon", "Airfield",
// else the city) and a seed drawn from the name.
TrackScenery SceneryForTrack(const TrackSetup& desc);

// The sun (a light object named "Sun"), the scene's fog colour and distances and the
// sky (the camera's background) for a theme. Whether fog shows is the fog setting's.
void AddSceneLight(engine::Scene& scene, const SceneryLight& light, engine::Camera* camera);

// Gives the built track its look: the road mesh (asphalt, edge lines, kerbs on the
// corners, the start/finish line and grid boxes) on the road's renderer, barriers on
// the walls, a patchy ground, and a "Scenery" object under the track root holding the
// start gantry, stands and the theme's trackside objects. Colliders stay as they are.
void DressTrack(const TrackBuild& track, const TrackSetup& desc, const TrackScenery& scenery);

// `count` start lamps in a row on the gantry's lamp board, facing the grid, under the
// track root, in lighting order (left to right as the grid sees them), in `off`.
std::vector<engine::Handle<engine::MeshRenderer>> BuildStartLamps(const TrackBuild& track, int count,
                                                                  const std::shared_ptr<engine::Material>& off);

}  // namespace content
