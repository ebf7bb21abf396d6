#pragma once
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {
class Camera;
class Material;
class Scene;
class TextureImage;
class Transform;
}  // namespace engine
namespace game {
class GpsCam;
}

namespace content {

// A camera that draws into a render texture of its own, shown wherever `material` is.
engine::Camera& SurfaceCamera(engine::Scene& scene, const std::string& name, const std::shared_ptr<engine::Material>& material,
                              int width, int height);
// An on-screen surface (centre `at`, screen units) showing `material`'s texture.
engine::TextureImage& Surface(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                              engine::Vec2 size, const std::shared_ptr<engine::Material>& material);

// The mini-map of both kinds of race: an orthographic camera, `halfSize` metres from its
// middle to its top, kept by its GPS rig on `mapTarget` (a point looking straight down),
// drawing into a square texture of `pixels` shown on the surface "Mini Map" under `canvas`.
game::GpsCam& AddMiniMap(engine::Scene& scene, engine::Transform& canvas, engine::Transform& mapTarget, engine::Vec2 at,
                         engine::Vec2 size, float halfSize, int pixels);

}  // namespace content
