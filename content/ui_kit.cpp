/*
 * Builds widgets, labels and buttons under a parent object. A button is a widget with a button
 * component and a label child, and the label takes its rectangle from the widget, so the widget
 * must have its size first.
 */
#include "content/ui_kit.h"

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace content {

engine::GameObject& Widget(engine::Scene& scene, const std::string& name, engine::GameObject& parent,
                           engine::Vec2 at, engine::Vec2 size) {
  engine::GameObject& o = scene.CreateObject(name, &parent.GetTransform());
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = at;
  rect.size = size;
  o.AddComponent<engine::Image>();
  return o;
}

engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, const std::string& text) {
  engine::GameObject& o = scene.CreateObject("Text", &parent.GetTransform());
  // Drawn in the parent's rectangle.
  if (const auto* area = parent.GetComponent<engine::RectTransform>()) {
    // A copy made once: moving or resizing the parent later does not carry the label along. A
    // parent without a rectangle gives a label without one.
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.anchoredPosition = area->anchoredPosition;
    rect.size = area->size;
    // With another pivot the same position would mean a different area.
    rect.pivot = area->pivot;
  }
  auto& label = o.AddComponent<engine::Text>();
  label.text = text;
  label.alignment = engine::TextAnchor::MiddleCenter;
  return label;
}

engine::GameObject& MakeButton(engine::Scene& scene, const std::string& name, engine::GameObject& parent,
                               engine::Vec2 at, const std::string& text, engine::Vec2 size) {
  engine::GameObject& o = Widget(scene, name, parent, at, size);
  // No listener is attached here; the caller or the template overload adds it.
  o.AddComponent<engine::Button>();
  Label(scene, o, text);
  return o;
}

}  // namespace content
