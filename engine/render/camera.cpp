/*
 * Keeps a per-runtime list of camera handles that the enable and disable hooks edit and the static
 * lookups walk, testing each entry again because it may read null or no longer be enabled in the
 * scene.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace engine {

namespace {

// Enabled cameras of a runtime in enable order, so Main() needs no scene search.
class CameraList : public RuntimeService {
 public:
  std::vector<Handle<Camera>> cameras;
  void Remove(const Camera* c) {
    std::erase_if(cameras, [c](const Handle<Camera>& h) { return !h || h.Get() == c; });
  }
};

}  // namespace

void Camera::OnEnable() {
  auto& list = GetRuntime().Service<CameraList>();
  // Removing first keeps one entry per camera, and sweeps out handles that read null.
  list.Remove(this);
  list.cameras.emplace_back(this);
}

void Camera::OnDisable() { GetRuntime().Service<CameraList>().Remove(this); }

Camera* Camera::Main() {
  if (!Runtime::HasCurrent()) return nullptr;
  for (const auto& h : Runtime::Current().Service<CameraList>().cameras)
    if (h && h->IsEnabledInScene() && h->GetSceneObject().CompareTag("ViewCamera")) return h.Get();
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> out;
  AllCameras(out);
  return out;
}

void Camera::AllCameras(std::vector<Camera*>& out) {
  // Cleared before the runtime check, so without a runtime the caller gets an empty list, not last
  // frame's cameras.
  out.clear();
  if (!Runtime::HasCurrent()) return;
  for (const auto& h : Runtime::Current().Service<CameraList>().cameras)
    if (h && h->IsEnabledInScene()) out.push_back(h.Get());
}

}  // namespace engine
