#include "game/menus/menu_pause.h"

#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
#include "engine/render/texture_2d.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/rect_transform.h"

namespace game {

void MenuPause::OnCreate() { menuToggle = GetSceneObject().GetComponent<engine::Toggle>(); }

void MenuPause::OnFirstFrame() {
  image = GetSceneObject().GetComponent<engine::Image>();
  const engine::Texture2D* texture = nullptr;
  if (image && image->sprite) texture = image->sprite->texture.get();
  if (!texture) {
    engine::Log::Error(kUnreadableMessage);
    return;
  }
  // One full read up front, so an unreadable texture is reported once here
  // rather than on every touch. The refusal itself is logged by the texture.
  std::vector<engine::Color> pixels;
  std::string error;
  if (!texture->GetPixels(pixels, &error)) engine::Log::Error(kUnreadableMessage);
}

void MenuPause::MenuOn() {
  engine::Runtime& rt = GetRuntime();
  auto& listener = rt.Service<engine::AudioListener>();
  timeScaleRef = rt.GetTime().timeScale;
  rt.GetTime().timeScale = 0.0f;
  volumeRef = listener.Volume();
  listener.SetVolume(0.0f);
  paused = true;
}

void MenuPause::MenuOff() {
  engine::Runtime& rt = GetRuntime();
  rt.GetTime().timeScale = timeScaleRef;
  rt.Service<engine::AudioListener>().SetVolume(volumeRef);
  paused = false;
}

void MenuPause::OnMenuStatusChange() {
  if (!menuToggle) return;
  const bool on = menuToggle->IsOn();
  // A repeated switch-on must not overwrite the values saved by the first one.
  if (on && !paused) MenuOn();
  else if (!on && paused) MenuOff();
}

bool MenuPause::IsRaycastLocationValid(engine::Vec2 sp, const engine::Camera* eventCamera) {
  const engine::Image* img = image ? image.Get() : GetSceneObject().GetComponent<engine::Image>();
  const auto* rectTransform = GetSceneObject().GetComponent<engine::RectTransform>();
  const engine::Texture2D* texture = img && img->sprite ? img->sprite->texture.get() : nullptr;
  // Without a usable texture (already reported on the first frame) the button
  // falls back to its plain rectangle instead of becoming untouchable.
  if (!rectTransform || !texture || !texture->IsReadable()) return true;

  engine::Vec2 p;
  rectTransform->ScreenPointToLocalPoint(sp, eventCamera, p);
  const engine::Rect rect = rectTransform->Rect();
  if (rect.width <= 0.0f || rect.height <= 0.0f || texture->Width() <= 0 || texture->Height() <= 0) return false;
  const engine::Vec2 pivot = rectTransform->pivot;
  const engine::Vec2 n(pivot.x + p.x / rect.width, p.y / rect.height + pivot.y);

  // The sprite counts as stretched over the whole rectangle, whatever the draw mode.
  const engine::Rect& spriteRect = img->sprite->rect;
  const engine::Vec2 s(spriteRect.x + n.x * spriteRect.width, spriteRect.y + n.y * spriteRect.height);
  const float u = s.x / static_cast<float>(texture->Width());
  const float v = s.y / static_cast<float>(texture->Height());
  return texture->GetPixelBilinear(u, v).a > kAlphaThreshold;
}

}  // namespace game
