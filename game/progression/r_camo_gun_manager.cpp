/*
 * Steps a weapon through its camo textures and stores the chosen index under a key built from the
 * weapon parent's name. Which attachment is shown is left to the base class.
 */
#include "game/progression/r_camo_gun_manager.h"

#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/progression/store_browse.h"
#include "game/state/progress_keys.h"

namespace game {

std::string r_CamoGunManager::textureKey() const {
  return keys::CurrentTexture(m_WeaponParent ? m_WeaponParent->GetSceneObject().Name() : std::string());
}

void r_CamoGunManager::OnCreate() {
  if (!HasSavedChoice()) SetDefault();
}

void r_CamoGunManager::OnFirstFrame() {
  LoadAttachments();
  UpdateTexture(SavedTexture());
}

int r_CamoGunManager::SavedTexture() const {
  const std::string key = textureKey();
  const int stored = progress::Store().GetInt(key, 0);
  // With no textures there is no range to check against, and UpdateTexture then ignores whatever
  // index it gets.
  return _textures.empty() ? stored : store_browse::CheckedIndex(stored, static_cast<int>(_textures.size()), key);
}

void r_CamoGunManager::UpdateTexture(int current) {
  if (current < 0 || current >= static_cast<int>(_textures.size())) return;
  for (const auto& mesh : gunMeshes)
    if (mesh) mesh->OwnMaterial().mainTexture = _textures[current];
}

void r_CamoGunManager::OnFrame() {
  if (!GetRuntime().Service<engine::Input>().GetKeyUp(engine::KeyCode::Q)) return;
  int c = SavedTexture();
  // With 3 textures the index goes 0, 1, 2 and back to 0.
  c = c + 1 < static_cast<int>(_textures.size()) ? c + 1 : 0;
  progress::Store().SetInt(textureKey(), c);
  UpdateTexture(c);
}

void r_CamoGunManager::ChangeAttachmentCamo() { StepAttachment(); }

}  // namespace game
