#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/texture_2d.h"
#include "game/progression/attachment_selector.h"

namespace game {

// Shows one of an editor list of children and paints the weapon's meshes with one
// of its camo textures; key Q steps to the next texture and saves it.
class r_CamoGunManager : public AttachmentSelector<r_CamoGun> {
 public:
  std::vector<engine::Handle<engine::MeshRenderer>> gunMeshes;
  std::vector<std::shared_ptr<engine::Texture2D>> _textures;
  std::vector<r_CamoGun> m_AttachmentsCamo;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  std::string textureKey() const;
  void UpdateTexture(int current);
  void ChangeAttachmentCamo();

 protected:
  std::vector<r_CamoGun>& Entries() override { return m_AttachmentsCamo; }

 private:
  // The saved texture index, 0 (with an error line) when it is outside the textures.
  int SavedTexture() const;
};

}  // namespace game
