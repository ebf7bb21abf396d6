#pragma once
#include "engine/scene/component.h"

namespace engine {

// Base of the interactive widgets.
class Selectable : public Component {
 public:
  bool interactable = true;
  // Interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable && IsEnabledInScene(); }
};

}  // namespace engine
