#pragma once
#include "engine/ui/event.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Event<bool> onValueChanged;  // only when isOn changes

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  // A click flips it when interactable.
  void OnPointerClick(PointerEventData& eventData) override;

 private:
  void Set(bool on, bool notify);
  bool isOn_ = true;
};

}  // namespace engine
