#pragma once

namespace engine {
class Scene;
}

namespace content {

// "02_CharacterSelection": the character store with each character's costume
// controls shown, and a way back to the garage.
void BuildCharacterSelectionScene(engine::Scene& scene);

}  // namespace content
