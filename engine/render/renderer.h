#pragma once
#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace engine {

// Draws its object with a material. Several renderers can share one material;
// OwnMaterial() gives this renderer its own copy (made on first call, kept after,
// and then also its material), so changing it leaves the others alone.
class Renderer : public Component {
 public:
  std::shared_ptr<Material> material;
  bool visible = true;

  Material& OwnMaterial();
  bool HasOwnMaterial() const { return own_ && material == own_; }

 private:
  std::shared_ptr<Material> own_;
};

// A renderer with a mesh draws that mesh at its object's pose; one without a mesh
// gives its colour to the colliders it belongs to (see the frontend's scene renderer).
class MeshRenderer : public Renderer {
 public:
  std::shared_ptr<const Mesh> mesh;
  bool castShadows = true;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
