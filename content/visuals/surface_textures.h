#pragma once
#include <memory>

namespace engine {
class Texture2D;
}

namespace content {

// The ground kinds a track is laid in, each a texture drawn by code (no files): grey
// grain around 0.5 that the renderer lays over a mesh's own colours in world space, so
// one texture serves every shade of its kind.
enum class Surface { Asphalt, Grass, Sand, Concrete };

// Made once, on the first call (PrepareGame makes them at start-up); shared after that.
const std::shared_ptr<engine::Texture2D>& SurfaceTexture(Surface kind);

}  // namespace content
