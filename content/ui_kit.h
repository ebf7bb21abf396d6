#pragma once
// Small builders for the widgets the menu scenes are made of.
#include <string>
#include <utility>

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace content {

// A widget rectangle centred at `at` with an image (the widget's face and hit area).
engine::GameObject& Widget(engine::Scene& scene, const std::string& name, engine::GameObject& parent,
                           engine::Vec2 at, engine::Vec2 size);

// A centred label drawn in its parent's rectangle.
engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, const std::string& text);

// A button with a caption, for a component that wires its own click.
engine::GameObject& MakeButton(engine::Scene& scene, const std::string& name, engine::GameObject& parent,
                               engine::Vec2 at, const std::string& text, engine::Vec2 size = {200.0f, 60.0f});

// A button with a caption; the click runs `onClick`.
template <class Fn>
engine::GameObject& MakeButton(engine::Scene& scene, const std::string& name, engine::GameObject& parent,
                               engine::Vec2 at, const std::string& text, Fn onClick,
                               engine::Vec2 size = {200.0f, 60.0f}) {
  engine::GameObject& o = MakeButton(scene, name, parent, at, text, size);
  o.GetComponent<engine::Button>()->onClick.AddListener(std::move(onClick));
  return o;
}

}  // namespace content
