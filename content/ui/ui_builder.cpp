/*
 * Creates menu widgets in layers: a named object with a rectangle, then an image or a text on top
 * of it, then a button made from both. All the buttons of a scene share one click source, which is
 * looked up by its path and created when it is not found. References returned here are to
 * components owned by the scene's objects.
 */
#include "content/ui/ui_builder.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

namespace content {

using engine::SceneObject;

SceneObject& UiRect(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                   engine::Vec2 size) {
  SceneObject& o = scene.CreateObject(name, parent);
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = at;
  rect.size = size;
  return o;
}

engine::Image& UiPanel(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                       engine::Vec2 size, engine::Color color, std::shared_ptr<engine::Sprite> sprite) {
  auto& image = UiRect(scene, name, parent, at, size).AddComponent<engine::Image>();
  image.color = color;
  image.sprite = std::move(sprite);
  return image;
}

engine::Text& UiLabel(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                      engine::Vec2 size, const std::string& text, int fontSize, engine::TextAnchor alignment) {
  auto& label = UiRect(scene, name, parent, at, size).AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.alignment = alignment;
  return label;
}

// Looks the source up in the scene instead of keeping a static, so each scene has its own and none
// is left pointing into an unloaded one.
engine::AudioSource& UiClickSound(engine::Scene& scene) {
  if (SceneObject* o = scene.FindPath("UiClick"))
    if (auto* source = o->GetComponent<engine::AudioSource>()) return *source;
  auto& source = scene.CreateObject("UiClick").AddComponent<engine::AudioSource>();
  source.playWhenEnabled = false;
  source.clip = engine::AudioClip::Create("ui_click", 0.1f);
  return source;
}

// The listener keeps a handle, so a button that outlives the sound source stays silent and still
// runs its other listeners.
void AddClickSound(engine::Scene& scene, engine::Button& button) {
  engine::Handle<engine::AudioSource> click(UiClickSound(scene));
  button.onClick.AddListener([click] {
    if (engine::AudioSource* s = click.Get()) s->Play();
  });
}

engine::Button& UiButton(engine::Scene& scene, const std::string& name, engine::Transform* parent, engine::Vec2 at,
                         engine::Vec2 size, const std::string& caption, engine::Color color,
                         std::function<void()> onClick) {
  engine::Image& image = UiPanel(scene, name, parent, at, size, color);
  auto& button = image.GetSceneObject().AddComponent<engine::Button>();
  AddClickSound(scene, button);
  // Calling an empty `std::function` throws, so an absent handler is never registered.
  if (onClick) button.onClick.AddListener(std::move(onClick));
  // The label takes the button's own `at` because positions are screen points, not offsets from
  // the parent. The font is 45% of the height, cut to a whole number: a 70 pixel button gets size
  // 31.
  UiLabel(scene, "Label", &image.GetTransform(), at, size, caption, static_cast<int>(size.y * 0.45f));
  return button;
}

void AddEventSystem(engine::Scene& scene) {
  SceneObject& o = scene.CreateObject("EventSystem");
  o.AddComponent<engine::EventSystem>();
  o.AddComponent<engine::StandaloneInputModule>();
}

}  // namespace content
