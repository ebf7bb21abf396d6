#include "engine/render/renderer.h"

namespace engine {

Material& Renderer::OwnMaterial() {
  if (HasOwnMaterial()) return *own_;
  // A renderer without a material gets a default one of its own.
  own_ = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
  own_->name += " (Instance)";
  material = own_;
  return *own_;
}

}  // namespace engine

#include "engine/render/render_lists.h"

namespace engine {

void MeshRenderer::OnEnable() { RenderLists::Add(GetRuntime().Service<RenderLists>().meshRenderers, this); }
void MeshRenderer::OnDisable() { RenderLists::Remove(GetRuntime().Service<RenderLists>().meshRenderers, this); }

}  // namespace engine
