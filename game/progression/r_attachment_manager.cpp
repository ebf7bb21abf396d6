/*
 * Builds the entry list from the children of the attachments parent and, if nothing was saved,
 * sets a default before the first frame loads the choice; without both parents it disables itself.
 */
#include "game/progression/r_attachment_manager.h"

#include "engine/input/input.h"
#include "engine/scene/runtime.h"

namespace game {

void r_AttachmentManager::OnCreate() {
  if (!m_WeaponParent || !m_AttachmentsParent) {
    SetEnabled(false);
    return;
  }
  for (engine::Transform* child : m_AttachmentsParent->Children()) m_Attachments.push_back({child});
  if (!HasSavedChoice()) SetDefault();
}

void r_AttachmentManager::OnFirstFrame() { LoadAttachments(); }

void r_AttachmentManager::OnFrame() {
  if (GetRuntime().Service<engine::Input>().GetKeyUp(engine::KeyCode::G)) ChangeAttachment();
}

void r_AttachmentManager::ChangeAttachment() { StepAttachment(); }

}  // namespace game
