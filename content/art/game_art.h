#pragma once

namespace engine {
class Runtime;
}

namespace content {

// Names of the pictures the menus use besides the level pictures.
inline constexpr const char* kSwatchSprite = "swatch";
inline constexpr const char* kLockSprite = "icon_lock";
inline constexpr const char* kTickSprite = "icon_tick";

// Registers the game's pictures with the resources, made from code: a picture of
// each level's track (the names its level file gives), the colour swatch and the
// lock and tick icons. Call after the resource root is set.
void AddGameArt(engine::Runtime& runtime);

}  // namespace content
