#pragma once
#include "engine/scene/component.h"
#include "engine/ui/event.h"
#include "engine/ui/pointer_events.h"

namespace game {

// Argument-less listener list bound in the scene.
class ButtonPressEvent : public engine::Event<> {};

// Fires OnPress the moment a pointer goes down on its UI element (not on release).
class PressHandler1 : public engine::Component, public engine::IPointerDownHandler {
 public:
  ButtonPressEvent OnPress;

  void OnPointerDown(engine::PointerEventData& eventData) override;
};

}  // namespace game
