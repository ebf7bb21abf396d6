#pragma once
#include "content/tracks/track_builder.h"
#include "engine/scene/scene.h"

namespace game {
class DriftManager;
class LapsManager;
}  // namespace game

namespace content {

inline constexpr const char* kLeaderboardRowTemplate = "LeaderboardRow";

// Registers the finish screen's result row template in the runtime's resources.
void AddLeaderboardRowTemplate(engine::Runtime& runtime);

// Builds the race canvas (standings, lap and position labels, drift panel with its
// gauges, finish screen) and wires it into the race manager and the drift scorer,
// as the race scene's editor data does.
void BuildRaceHud(engine::Scene& scene, game::LapsManager& laps, game::DriftManager& drift, int standingsLabels);

// The mini-map on the race HUD: the whole track from above, drawn by a GPS rig's camera
// over its middle, with a dot for each of the `racers` cars (the player's ringed).
void AddRaceMiniMap(engine::Scene& scene, const TrackBuild& track, int racers);

}  // namespace content
