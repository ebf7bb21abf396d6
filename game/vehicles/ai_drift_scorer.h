#pragma once

namespace engine {
class SceneObject;
}

namespace game {

class DriftManager;

// Gives an AI car a drift scorer of its own, by the rules of the scene's scorer (the
// player's): its drifts are scored as the player's would be, and the points stay its own.
// Null when the scene scores no drifts.
DriftManager* GiveOwnDriftScorer(engine::SceneObject& car);

}  // namespace game
