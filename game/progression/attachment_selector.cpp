/*
 * Shows one child object out of a list and stores its name under a key made from the weapon's
 * name. Saving and loading meet in that name and not in an index, so reordering the list keeps a
 * saved choice, while renaming the child loses it.
 */
#include "game/progression/attachment_selector.h"

#include "engine/scene/scene_object.h"
#include "game/progression/store_browse.h"
#include "game/state/progress_keys.h"

namespace game {

template <class Entry>
std::string AttachmentSelector<Entry>::SelectedKey() const {
  return keys::SelectedAttachment(m_WeaponParent ? m_WeaponParent->GetSceneObject().Name() : std::string());
}

template <class Entry>
bool AttachmentSelector<Entry>::HasSavedChoice() const {
  return progress::Store().HasKey(SelectedKey());
}

template <class Entry>
void AttachmentSelector<Entry>::SetDefault() {
  const auto& entries = Entries();
  if (m_DefaultAttachment < 0 || m_DefaultAttachment >= static_cast<int>(entries.size())) return;
  SaveAttachment(entries[m_DefaultAttachment]);
}

template <class Entry>
void AttachmentSelector<Entry>::DisableAllAttachments() {
  for (const Entry& e : Entries())
    if (engine::Transform* child = e.Child()) child->GetSceneObject().SetActive(false);
}

template <class Entry>
void AttachmentSelector<Entry>::LoadAttachments() {
  // Everything is hidden first, so a saved name that matches no child leaves none shown.
  DisableAllAttachments();
  const std::string selected = progress::Store().GetString(SelectedKey(), "");
  // Goes on after a match, so children sharing the saved name are all shown.
  for (const Entry& e : Entries())
    if (engine::Transform* child = e.Child(); child && child->GetSceneObject().Name() == selected)
      child->GetSceneObject().SetActive(true);
}

template <class Entry>
void AttachmentSelector<Entry>::SaveAttachment(const Entry& _attachment) {
  // An entry without a child saves nothing, and the earlier choice stays stored.
  if (engine::Transform* child = _attachment.Child())
    progress::Store().SetString(SelectedKey(), child->GetSceneObject().Name());
}

template <class Entry>
const Entry* AttachmentSelector<Entry>::FindAttachment(std::string_view _attachmentName) const {
  // The result points into the list itself, so it must not be kept across a change to the list.
  for (const Entry& e : Entries())
    if (const engine::Transform* child = e.Child(); child && child->GetSceneObject().Name() == _attachmentName)
      return &e;
  return nullptr;
}

template <class Entry>
void AttachmentSelector<Entry>::StepAttachment() {
  const auto& entries = Entries();
  if (entries.empty()) return;
  // The result indexes entries unchecked, so it has to lie in 0..size - 1; the empty list is
  // turned away above for that reason.
  m_AttachmentIndex = store_browse::Step(m_AttachmentIndex, static_cast<int>(entries.size()), true);
  DisableAllAttachments();
  const Entry& entry = entries[m_AttachmentIndex];
  if (engine::Transform* child = entry.Child()) child->GetSceneObject().SetActive(true);
  SaveAttachment(entry);
}

// The bodies are in this source file, so a further entry type needs its own line here and an
// extern one in the header, or its users will not link.
template class AttachmentSelector<r_Attachment>;
template class AttachmentSelector<r_CamoGun>;

}  // namespace game
