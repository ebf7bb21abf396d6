#pragma once
#include "engine/ui/event.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;

  // Invokes onClick when interactable; false when it was not.
  bool Click();
  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
