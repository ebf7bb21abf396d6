#pragma once
#include <vector>

#include "game/progression/attachment_selector.h"

namespace game {

// Shows one child of the attachments parent; key G steps to the next and saves it.
class r_AttachmentManager : public AttachmentSelector<r_Attachment> {
 public:
  engine::Handle<engine::Transform> m_AttachmentsParent;
  std::vector<r_Attachment> m_Attachments;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void ChangeAttachment();

 protected:
  std::vector<r_Attachment>& Entries() override { return m_Attachments; }
};

}  // namespace game
