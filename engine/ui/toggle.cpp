/*
 * Setters and clicks all pass through Set(), which stores the state before telling listeners.
 */
#include "engine/ui/toggle.h"

namespace engine {

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& /*eventData*/) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace engine
