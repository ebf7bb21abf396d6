/*
 * Registers lights in the runtime's render lists as they are enabled and disabled, and takes the
 * earliest listed one that is still enabled in the scene as the sun.
 */
#include "engine/render/light.h"

#include "engine/render/render_lists.h"
#include "engine/scene/scene_object.h"

namespace engine {

Vec3 Light::Direction() const { return GetTransform().Forward(); }

void Light::OnEnable() { RenderLists::Add(GetRuntime().Service<RenderLists>().lights, this); }
void Light::OnDisable() { RenderLists::Remove(GetRuntime().Service<RenderLists>().lights, this); }

Light* Light::Sun() {
  if (!Runtime::HasCurrent()) return nullptr;
  for (const auto& h : Runtime::Current().Service<RenderLists>().lights)
    if (h && h->IsEnabledInScene()) return h.Get();
  return nullptr;
}

}  // namespace engine
