/*
 * Puts what a camera sees onto the screen by way of a shared material. One helper gives a camera a
 * render texture and stores it in the material, another shows that material in a UI rectangle, and
 * the mini-map joins both with a rig that follows a point.
 */
#include "content/scenes/hud_surfaces.h"

#include "content/ui/ui_builder.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/texture_image.h"
#include "game/presentation/surface_cams.h"

namespace content {

engine::Camera& SurfaceCamera(engine::Scene& scene, const std::string& name, const std::shared_ptr<engine::Material>& material,
                              int width, int height) {
  auto& cam = scene.CreateObject(name).AddComponent<engine::Camera>();
  cam.targetTexture = engine::RenderTexture::Create(name, width, height);
  // Replaces the texture the material had, so each camera needs a material of its own.
  material->mainTexture = cam.targetTexture;
  return cam;
}

engine::TextureImage& Surface(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                              engine::Vec2 size, const std::shared_ptr<engine::Material>& material) {
  auto& image = UiRect(scene, name, parent, at, size).AddComponent<engine::TextureImage>();
  image.material = material;
  return image;
}

game::GpsCam& AddMiniMap(engine::Scene& scene, engine::Transform& canvas, engine::Transform& mapTarget, engine::Vec2 at,
                         engine::Vec2 size, float halfSize, int pixels) {
  auto material = engine::Material::Create("Mini Map Surface");
  engine::Camera& cam = SurfaceCamera(scene, "Gps Camera", material, pixels, pixels);
  cam.orthographic = true;
  // Half the height of the view: 60 covers 120 metres, which on a surface 300 units high gives 2.5
  // units per metre.
  cam.orthographicSize = halfSize;
  cam.farClip = 200.0f;
  auto& gps = cam.GetSceneObject().AddComponent<game::GpsCam>();
  gps.MiniMapMaterial = material;
  gps.transform = gps.GetTransform();
  gps.mapTarget = mapTarget;
  Surface(scene, "Mini Map", &canvas, at, size, material);
  return gps;
}

}  // namespace content
