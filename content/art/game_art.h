#pragma once

namespace engine {
class Runtime;
}

namespace content {

// Names of the pictures the menus use besides the level pictures.
inline constexpr const char* kSwatchSprite = "swatch";
inline constexpr const char* kLockSprite = "icon_lock";
inline constexpr const char* kTickSprite = "icon_tick";
inline constexpr const char* kCarSideSprite = "car_side";  // white body, tinted by the paint

// Registers the game's pictures with the resources, made from code: a picture of
// each level's track (the names its level file gives), the colour swatch, the
// lock and tick icons and the showroom car. Call after the resource root is set.
void AddGameArt(engine::Runtime& runtime);

}  // namespace content
