#pragma once
// The attachment and camo selectors of a weapon model: one child shown out of a
// list, its name remembered per weapon name. Both selectors share the key.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace game {

struct r_Attachment {
  engine::Handle<engine::Transform> m_AttachmentChild;
  engine::Transform* Child() const { return m_AttachmentChild.Get(); }
};

struct r_CamoGun {
  engine::Handle<engine::Transform> m_CamoGunChild;
  engine::Transform* Child() const { return m_CamoGunChild.Get(); }
};

template <class Entry>
class AttachmentSelector : public engine::Component {
 public:
  engine::Handle<engine::Transform> m_WeaponParent;
  int m_AttachmentIndex = 0;
  int m_DefaultAttachment = 0;

  // Saves the default entry's name; nothing when the default is not an index of the list.
  void SetDefault();
  // Shows only the children named by the saved choice.
  void LoadAttachments();
  void DisableAllAttachments();
  void SaveAttachment(const Entry& _attachment);
  // The first entry whose child has that name, or null.
  const Entry* FindAttachment(std::string_view _attachmentName) const;

 protected:
  virtual std::vector<Entry>& Entries() = 0;
  const std::vector<Entry>& Entries() const { return const_cast<AttachmentSelector*>(this)->Entries(); }
  // The next entry after m_AttachmentIndex, wrapping: shown alone and saved.
  void StepAttachment();
  std::string SelectedKey() const;
  bool HasSavedChoice() const;
};

extern template class AttachmentSelector<r_Attachment>;
extern template class AttachmentSelector<r_CamoGun>;

}  // namespace game
