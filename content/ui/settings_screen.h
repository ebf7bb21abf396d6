#pragma once
#include "engine/core/math.h"

namespace engine {
class SceneObject;
class Scene;
class Transform;
}  // namespace engine

namespace content {

// The settings screen under `parent`, centred at `centre`: the object "PauseScreen"
// (its settings panel component) with ContinueButton, OptionsButton, SaveButton and
// ExitButton, and the options panel "PanelOptions" (hidden until Options) holding
// Sensitivity, Quality, Volume, Shadows, Fog and CloseButton.
engine::SceneObject& BuildSettingsScreen(engine::Scene& scene, engine::Transform* parent, engine::Vec2 centre);

// The rating prompt "RatePanel" with RateNowButton, AskLaterButton and NeverAskButton.
engine::SceneObject& BuildRatingPrompt(engine::Scene& scene, engine::Transform* parent, engine::Vec2 centre);

}  // namespace content
