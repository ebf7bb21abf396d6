#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/ui/text.h"

namespace engine {
class AudioSource;
class Button;
class SceneObject;
class Image;
class Scene;
class Sprite;
class Transform;
}  // namespace engine

namespace content {

// The menus' colours.
namespace menu_colors {
inline constexpr engine::Color kPanel{0.08f, 0.09f, 0.12f, 0.92f};
inline constexpr engine::Color kButton{0.16f, 0.42f, 0.85f, 1.0f};
inline constexpr engine::Color kGo{0.15f, 0.6f, 0.25f, 1.0f};
inline constexpr engine::Color kDim{0.3f, 0.32f, 0.38f, 1.0f};
inline constexpr engine::Color kField{0.85f, 0.86f, 0.9f, 1.0f};
}  // namespace menu_colors

// Widgets as the scene builders place them; positions are the centres of the widgets'
// rectangles in screen pixels (1920 x 1080, y up).
engine::SceneObject& UiRect(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                           engine::Vec2 size);
engine::Image& UiPanel(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                       engine::Vec2 size, engine::Color color, std::shared_ptr<engine::Sprite> sprite = nullptr);
engine::Text& UiLabel(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                      engine::Vec2 size, const std::string& text, int fontSize = 30,
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// The scene's "UiClick" sound, made by the first button built in it.
engine::AudioSource& UiClickSound(engine::Scene& scene);
// Makes `button` play the scene's click when pressed, before its own listeners.
void AddClickSound(engine::Scene& scene, engine::Button& button);
// A coloured button with a centred caption (its child "Label") that clicks; `onClick` may be empty.
engine::Button& UiButton(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                         engine::Vec2 size, const std::string& caption, engine::Color color,
                         std::function<void()> onClick = {});

// The scene's "EventSystem" object, so its buttons take mouse clicks and touches.
void AddEventSystem(engine::Scene& scene);

}  // namespace content
