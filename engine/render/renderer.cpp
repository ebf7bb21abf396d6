#include "engine/render/renderer.h"

namespace engine {

Material& Renderer::GetMaterial() {
  if (HasOwnMaterial()) return *own_;
  // A renderer without a material gets a default one of its own.
  own_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
  own_->name += " (Instance)";
  sharedMaterial = own_;
  return *own_;
}

}  // namespace engine

#include "engine/render/render_lists.h"

namespace engine {

void MeshRenderer::OnEnable() { RenderLists::Add(GetRuntime().Service<RenderLists>().meshRenderers, this); }
void MeshRenderer::OnDisable() { RenderLists::Remove(GetRuntime().Service<RenderLists>().meshRenderers, this); }

}  // namespace engine
