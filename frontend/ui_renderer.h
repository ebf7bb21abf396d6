#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect.h"
#include "frontend/rich_text.h"

struct ImDrawList;
struct ImFont;

namespace engine {
class SceneObject;
class RectTransform;
class Runtime;
class Scene;
class Image;
class TextureImage;
class Text;
}  // namespace engine

namespace frontend {

class SceneRenderer;
class TextureCache;
class WidgetInput;

// Where the engine's screen sits in the window: window = offset + engine * scale,
// both with y up from the window's lower-left corner.
struct UiViewport {
  int windowHeight = 0;
  float scale = 1.0f;
  float offsetX = 0.0f, offsetY = 0.0f;
};

// Draws every active UI widget (RectTransform with Image, Text, Button, Slider, Toggle,
// Dropdown) with ImGui's draw lists, in hierarchy draw order: scene roots in order,
// children after their parent, objects kept across loads last. Between ImGui's NewFrame
// and Render.
class UiRenderer {
 public:
  // Loads the label font into ImGui's atlas (before the renderer backend builds it).
  // Falls back to ImGui's built-in font when `ttfPath` cannot be read.
  void LoadFonts(const std::string& ttfPath);
  // Where sprite textures come from; without one, images draw as plain colour.
  void SetTextureCache(TextureCache* cache) { textures_ = cache; }
  // Where camera pictures come from, for raw images that show a render texture.
  void SetSceneRenderer(const SceneRenderer* scene) { scene_ = scene; }

  // `pointer` in engine pixels (y up), `pointerHeld` the left button.
  void Draw(engine::Runtime& runtime, const UiViewport& viewport, const WidgetInput& widgets,
            engine::Vec2 pointer, bool pointerHeld);

  // Widgets drawn in the last Draw, for tests.
  int LastWidgetCount() const { return widgetCount_; }
  // Where the last Draw put each label's text (ImGui pixels, y down), for layout checks.
  struct TextBox {
    const engine::SceneObject* object;
    float x0, y0, x1, y1;
  };
  const std::vector<TextBox>& LastTextBoxes() const { return textBoxes_; }

 private:
  struct Box {
    float x0, y0, x1, y1;  // ImGui pixels, y down
  };
  Box ToScreen(const engine::Rect& r) const;
  void DrawScene(const engine::Scene& scene);
  void DrawObject(engine::SceneObject& object);
  void DrawWidget(engine::SceneObject& object, const engine::RectTransform& rect);
  void DrawImage(const engine::Image& image, const Box& box, engine::Color color);
  void DrawRawImage(const engine::TextureImage& image, const Box& box, engine::Color color);
  void DrawText(const engine::Text& text, const Box& box);
  void DrawLabel(const std::string& text, const Box& box, float size, engine::Color color, bool centre);
  void DrawOpenDropdown();
  ImFont* FontFor(float pixelSize) const;
  bool Hovered(const engine::SceneObject& object) const;

  ImDrawList* draw_ = nullptr;
  const WidgetInput* widgets_ = nullptr;
  TextureCache* textures_ = nullptr;
  const SceneRenderer* scene_ = nullptr;
  UiViewport view_;
  bool pointerHeld_ = false;
  engine::Vec2 pointer_;
  const engine::SceneObject* hovered_ = nullptr;
  int widgetCount_ = 0;
  std::vector<std::pair<float, ImFont*>> fonts_;  // by pixel size, ascending
  RichText rich_;
  std::vector<std::pair<size_t, size_t>> lines_;
  std::vector<TextBox> textBoxes_;
};

}  // namespace frontend
