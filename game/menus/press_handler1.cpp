/*
 * Passes every pointer press on to the OnPress listeners, without its event data.
 */
#include "game/menus/press_handler1.h"

namespace game {

void PressHandler1::OnPointerDown(engine::PointerEventData& /*eventData*/) { OnPress.Invoke(); }

}  // namespace game
