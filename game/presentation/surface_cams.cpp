/*
 * Drives two camera rigs that copy a target's world pose each frame and recolour a material as
 * they are switched on and off. Both look up the camera on their own object at creation, but here
 * only the mirror uses it, for one last picture when disabled.
 */
#include "game/presentation/surface_cams.h"

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"

namespace game {

namespace {

constexpr const char* kTint = "_Color";

void Tint(const std::shared_ptr<engine::Material>& material, engine::Color color) {
  if (material) material->SetColor(kTint, color);
}

void Follow(engine::Transform& moved, const engine::Transform& point) {
  moved.SetPosition(point.Position());
  moved.SetRotation(point.Rotation());
}

}  // namespace

void GpsCam::OnCreate() { camera = GetSceneObject().GetComponent<engine::Camera>(); }
void GpsCam::OnEnable() { Tint(MiniMapMaterial, MiniMapOnColor); }
void GpsCam::OnDisable() { Tint(MiniMapMaterial, MiniMapOffColor); }
void GpsCam::OnFrame() {
  // Both handles are resolved anew each frame; with either one empty the rig keeps its last pose.
  engine::Transform* point = mapTarget.Get();
  engine::Transform* moved = transform.Get();
  if (point && moved) Follow(*moved, *point);
}

void MirrorCam::OnCreate() { camera = GetSceneObject().GetComponent<engine::Camera>(); }
void MirrorCam::OnEnable() { Tint(RearViewMaterial, RearViewOnColor); }
void MirrorCam::OnDisable() {
  Tint(RearViewMaterial, RearViewOffColor);
  // Only the component was switched off: keep a last picture under the off tint.
  if (camera && camera->IsEnabledInScene()) camera->Render();
}
void MirrorCam::OnFrame() {
  if (engine::Transform* point = mirrorTarget.Get()) Follow(GetTransform(), *point);
}

}  // namespace game
