#pragma once
// Setters for the widgets a screen may leave unset in its scene: a null handle is
// skipped, so a screen built without one of its labels or buttons still works.
#include <string>
#include <utility>

#include "engine/scene/object.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {

inline void SetText(const Handle<Text>& label, std::string text) {
  if (label) label->text = std::move(text);
}

inline void SetInteractable(const Handle<Button>& button, bool on) {
  if (button) button->interactable = on;
}

inline void Show(const Handle<SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// A widget component: its object shown or hidden.
template <class T>
void Show(const Handle<T>& widget, bool shown) {
  if (widget) widget->GetSceneObject().SetActive(shown);
}

}  // namespace engine
