/*
 * Paints the engine's UI through Dear ImGui draw lists, anew on each call and without creating any
 * ImGui widgets. A frame stores its inputs (viewport, pointer, hovered object, target list) in
 * members, then walks the active scene and the persistent scene from their roots, so parents are
 * painted before their children. Each object with an enabled rectangle is converted from y-up
 * engine units to y-down window pixels, and its components are painted in turn by the image and
 * text helpers. The option list of an open dropdown comes last, on the foreground list. Fonts
 * should be loaded beforehand, since glyph sizes are picked from that set.
 */
#include "frontend/ui_renderer.h"

#include "engine/ui/texture_image.h"
#include "frontend/scene_renderer.h"
#include "frontend/ui_font.h"
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "frontend/texture_cache.h"
#include "frontend/widget_input.h"

namespace frontend {

using engine::Color;

namespace {

// Each channel is clamped to 0..1 before it is scaled and rounded, so tints above 1 saturate
// instead of spilling into the neighbouring byte: 0.5 gives 127.5, rounded to 128.
ImU32 ToU32(Color c) {
  auto b = [](float v) { return static_cast<int>(std::lround(engine::Clamp01(v) * 255.0f)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Alpha has its own factor, so a graphic can be darkened without becoming more transparent.
// Nothing is clamped here; ToU32 does that.
Color Tint(Color c, float rgb, float alpha = 1.0f) { return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * alpha}; }

const Color kFrame{0.22f, 0.24f, 0.3f, 0.92f};
const Color kField{0.95f, 0.95f, 0.96f, 1.0f};
const Color kFieldText{0.1f, 0.1f, 0.12f, 1.0f};
const Color kAccent{0.26f, 0.59f, 0.98f, 1.0f};
const Color kTrack{0.1f, 0.1f, 0.12f, 0.75f};
const Color kHover{0.8f, 0.88f, 1.0f, 1.0f};

// Pixel sizes baked into the font atlas. They must stay in ascending order, because FontFor takes
// the first one that is large enough.
constexpr float kFontSizes[] = {16.0f, 32.0f, 64.0f};

}  // namespace

// Fills fonts_ with one face at several sizes, or with ImGui's built-in font when none loads, so
// it leaves at least one entry. An ImGui context must exist by then. The ImFont objects belong to
// ImGui's atlas; clearing fonts_ forgets the pointers but does not take the fonts out of the
// atlas.
void UiRenderer::LoadFonts(const std::string& ttfPath) {
  ImGuiIO& io = ImGui::GetIO();
  fonts_.clear();
  const std::string path = ttfPath.empty() ? FindUiFont() : ttfPath;
  // Opening the file first proves it is readable, because ImGui asserts on a font file it cannot
  // load rather than just returning null.
  if (std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    for (float size : kFontSizes)
      if (ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), size)) fonts_.emplace_back(size, font);
  }
  if (fonts_.empty()) {
    // Once per process: a window reopened says nothing new.
    static bool said = false;
    if (!said)
      engine::Log::Error(path.empty() ? "no TrueType font found through fontconfig; the UI uses the small built-in font"
                                      : "cannot read the UI font " + path + "; the UI uses the small built-in font");
    said = true;
    // 13 is the built-in font's native height. As the only entry it serves each request, and
    // larger text is stretched from it.
    fonts_.emplace_back(13.0f, io.Fonts->AddFontDefault());
  }
}

// Picks the smallest baked size that is not below the request, since shrinking glyphs looks better
// than enlarging them: 20 gets the 32 font, 64 gets 64, and 90 falls back to the largest and is
// stretched. With nothing loaded it uses ImGui's current font.
ImFont* UiRenderer::FontFor(float pixelSize) const {
  for (const auto& [size, font] : fonts_)
    if (size >= pixelSize) return font;
  return fonts_.empty() ? ImGui::GetFont() : fonts_.back().second;
}

// Scales and offsets a rectangle, then flips it vertically, so the engine's top edge (YMax)
// becomes the smaller y0. With a 720 pixel window, scale 1 and no offset, a rectangle at y 100
// with height 50 becomes y0 = 570 and y1 = 620.
UiRenderer::Box UiRenderer::ToScreen(const engine::Rect& r) const {
  const float h = static_cast<float>(view_.windowHeight), s = view_.scale;
  return {view_.offsetX + r.x * s, h - (view_.offsetY + r.YMax() * s), view_.offsetX + r.XMax() * s,
          h - (view_.offsetY + r.y * s)};
}

// Climbs from the object under the pointer to its root, so a button counts as hovered when the
// pointer is really over its label or another descendant. With nothing under the pointer the loop
// does not run and the result is false.
bool UiRenderer::Hovered(const engine::SceneObject& object) const {
  for (const engine::Transform* t = hovered_ ? &hovered_->GetTransform() : nullptr; t; t = t->Parent())
    if (&t->GetSceneObject() == &object) return true;
  return false;
}

// Call it between ImGui's NewFrame and Render, as the draw lists it fills belong to the current
// ImGui frame. The pointer is in engine screen units (y up), not window pixels, because it is
// compared with unconverted rectangles.
void UiRenderer::Draw(engine::Runtime& runtime, const UiViewport& viewport, const WidgetInput& widgets,
                      engine::Vec2 pointer, bool pointerHeld) {
  draw_ = ImGui::GetBackgroundDrawList();
  widgets_ = &widgets;
  view_ = viewport;
  pointerHeld_ = pointerHeld;
  pointer_ = pointer;
  widgetCount_ = 0;
  // Clearing keeps the capacity, which DrawText relies on when it decides whether there is room
  // for another box.
  textBoxes_.clear();
  const engine::EventSystem* es = engine::EventSystem::Current();
  // The raycast runs once here and the result is shared by each Hovered call, so all widgets in a
  // frame agree on what is under the pointer.
  hovered_ = es ? es->RaycastTop(pointer) : nullptr;
  if (runtime.HasActiveScene()) DrawScene(runtime.ActiveScene());
  DrawScene(runtime.PersistentScene());  // kept objects draw over the scene
  DrawOpenDropdown();
  // draw_ is only meaningful during this call; ImGui reuses its lists from frame to frame.
  draw_ = nullptr;
}

void UiRenderer::DrawScene(const engine::Scene& scene) {
  // By index: a root's own list does not change while drawing, but stay safe.
  const auto& objects = scene.Objects();
  // Only roots start a walk. Children are reached through DrawObject, and starting from them as
  // well would paint them twice.
  for (size_t i = 0; i < objects.size(); ++i)
    if (!objects[i]->GetTransform().Parent()) DrawObject(*objects[i]);
}

// Paints the object before its children, so children lie on top and later siblings cover earlier
// ones. An inactive object hides its whole subtree, whereas one without an enabled RectTransform
// is merely not painted itself and its children still are.
void UiRenderer::DrawObject(engine::SceneObject& object) {
  if (!object.ActiveInHierarchy()) return;
  if (const auto* rect = object.GetComponent<engine::RectTransform>(); rect && rect->IsEnabledInScene())
    DrawWidget(object, *rect);
  for (engine::Transform* child : object.GetTransform().Children()) DrawObject(child->GetSceneObject());
}

// Paints the enabled components in their stored order, each over the one before. Selectable state
// is worked out first because images, raw images and some control faces share its tint. A
// component matches only the first branch that fits its type, and unknown types paint nothing.
void UiRenderer::DrawWidget(engine::SceneObject& object, const engine::RectTransform& rect) {
  const Box b = ToScreen(rect.ScreenRect());
  const ImVec2 p0(b.x0, b.y0), p1(b.x1, b.y1);
  const float w = b.x1 - b.x0, h = b.y1 - b.y0;
  ++widgetCount_;

  // State tint of the widget's own graphic, as a selectable shows it.
  float rgb = 1.0f, alpha = 1.0f;
  const auto* selectable = object.GetComponent<engine::Selectable>();
  if (selectable) {
    // Being disabled wins over hovering, so a disabled widget gives no response to the pointer. A
    // hovered one darkens slightly, and more while the pointer is held.
    if (!selectable->IsInteractable()) {
      rgb = 0.78f;
      alpha = 0.5f;
    } else if (Hovered(object)) {
      rgb = pointerHeld_ ? 0.78f : 0.94f;
    }
  }
  // These describe only the images already passed in the component order. A toggle or dropdown
  // therefore has to come after its Image to be drawn as having one.
  bool hasImage = false, hasPicture = false;
  for (const auto& c : object.Components()) {
    if (!c->IsEnabledInScene()) continue;
    if (auto* image = dynamic_cast<engine::Image*>(c.get())) {
      // Only the first enabled image of a button becomes the raised face; further images are drawn
      // flat over it.
      const bool button = !hasImage && object.GetComponent<engine::Button>();
      hasImage = true;
      hasPicture = hasPicture || image->sprite != nullptr;
      if (button) {
        // A raised face on a shadow; pressed, the face sinks onto it.
        const bool pressed = selectable && selectable->IsInteractable() && Hovered(object) && pointerHeld_;
        // At scale 1 the shadow lies 5 pixels below the box. A pressed face moves down 3, which
        // leaves 2 pixels of shadow showing.
        const float lift = 5.0f * view_.scale, sink = pressed ? lift * 0.6f : 0.0f;
        draw_->AddRectFilled(ImVec2(b.x0 + 1, b.y0 + lift), ImVec2(b.x1 + 1, b.y1 + lift), IM_COL32(0, 0, 0, 110), 6.0f * view_.scale);
        const Box face{b.x0, b.y0 + sink, b.x1, b.y1 + sink};
        Color faceColor = image->ShownColor();
        if (selectable && !selectable->IsInteractable()) {
          // Out of reach (a locked level): grey, whatever its colour, so it reads as shut.
          const float grey = 0.3f * faceColor.r + 0.59f * faceColor.g + 0.11f * faceColor.b;
          faceColor = {grey, grey, grey, faceColor.a};
        }
        DrawImage(*image, face, Tint(faceColor, rgb, alpha));
        // A highlight fading from the top edge to nothing at mid-height, which makes the face look
        // rounded.
        draw_->AddRectFilledMultiColor(ImVec2(face.x0, face.y0), ImVec2(face.x1, 0.5f * (face.y0 + face.y1)),
                                       IM_COL32(255, 255, 255, 60), IM_COL32(255, 255, 255, 60), IM_COL32(255, 255, 255, 0),
                                       IM_COL32(255, 255, 255, 0));
        draw_->AddRect(ImVec2(face.x0, face.y0), ImVec2(face.x1, face.y1), IM_COL32(255, 255, 255, 120), 0.0f, 0,
                       std::max(1.0f, 2.0f * view_.scale));
        continue;
      }
      DrawImage(*image, b, Tint(image->ShownColor(), rgb, alpha));
    } else if (auto* raw = dynamic_cast<engine::TextureImage*>(c.get())) {
      DrawRawImage(*raw, b, Tint(raw->ShownColor(), rgb, alpha));
    } else if (auto* text = dynamic_cast<engine::Text*>(c.get())) {
      DrawText(*text, b);
    } else if (auto* slider = dynamic_cast<engine::Slider*>(c.get())) {
      // The normalised value places the knob's centre: 0 is the left edge and 1 the right, so at
      // either end half the knob hangs outside the box.
      const float t = slider->NormalizedValue();
      const float a = slider->IsInteractable() ? 1.0f : 0.5f;
      const float cy = (b.y0 + b.y1) * 0.5f, th = std::max(4.0f, h * 0.25f);
      const float x = b.x0 + w * t;
      draw_->AddRectFilled(ImVec2(b.x0, cy - th * 0.5f), ImVec2(b.x1, cy + th * 0.5f), ToU32(Tint(kTrack, 1, a)), th * 0.5f);
      draw_->AddRectFilled(ImVec2(b.x0, cy - th * 0.5f), ImVec2(x, cy + th * 0.5f), ToU32(Tint(kAccent, 1, a)), th * 0.5f);
      // The radius follows the height within limits that scale with the view: at scale 1, a height
      // of 30 gives 13.5, while a height of 100 is held at 18.
      const float knob = engine::Clamp(h * 0.45f, 5.0f * view_.scale, 18.0f * view_.scale);
      // The darker knob follows the drag rather than hovering, so it stays dark when the pointer
      // slips off the slider in mid-drag.
      const bool dragged = widgets_ && widgets_->DraggedSlider() == slider;
      draw_->AddCircleFilled(ImVec2(x, cy), knob, ToU32(Tint(Color::White(), dragged ? 0.8f : 1.0f, a)), 24);
      draw_->AddCircle(ImVec2(x, cy), knob, ToU32(Tint(kTrack, 1, a)), 24, 1.5f);
    } else if (auto* toggle = dynamic_cast<engine::Toggle*>(c.get()); toggle && hasPicture) {
      // A toggle with a picture of its own (the pause button) is that picture; on, it glows.
      if (toggle->IsOn())
        draw_->AddCircle(ImVec2((b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f), std::min(w, h) * 0.5f,
                         ToU32(Tint(kAccent, 1, 1)), 32, std::max(2.0f, 3.0f * view_.scale));
    } else if (auto* toggle = dynamic_cast<engine::Toggle*>(c.get())) {
      // The check box is a square sized from the shorter side, set at the left edge and centred
      // vertically, which leaves the rest of the width for a label.
      const float s = std::min(h, w) * 0.8f;
      const float cy = (b.y0 + b.y1) * 0.5f;
      const ImVec2 q0(b.x0 + 2.0f, cy - s * 0.5f), q1(b.x0 + 2.0f + s, cy + s * 0.5f);
      const float a = toggle->IsInteractable() ? 1.0f : 0.5f;
      draw_->AddRectFilled(q0, q1, ToU32(Tint(kField, rgb, a)), 3.0f);
      draw_->AddRect(q0, q1, ToU32(Tint(kTrack, 1, a)), 3.0f, 0, 1.5f);
      if (toggle->IsOn()) {
        // The tick runs from m1 down to m2 and then up to m3, all as fractions of the box side so
        // it scales with the box.
        const ImVec2 m1(q0.x + s * 0.2f, cy), m2(q0.x + s * 0.42f, q1.y - s * 0.2f), m3(q1.x - s * 0.15f, q0.y + s * 0.2f);
        draw_->AddLine(m1, m2, ToU32(Tint(kAccent, 1, a)), std::max(2.0f, s * 0.15f));
        draw_->AddLine(m2, m3, ToU32(Tint(kAccent, 1, a)), std::max(2.0f, s * 0.15f));
      }
    } else if (auto* dropdown = dynamic_cast<engine::Dropdown*>(c.get())) {
      const float a = dropdown->IsInteractable() ? 1.0f : 0.5f;
      // An image on the same object already serves as the field's background, and a plain one
      // would cover it.
      if (!hasImage) {
        draw_->AddRectFilled(p0, p1, ToU32(Tint(kField, rgb, a)), 3.0f);
        draw_->AddRect(p0, p1, ToU32(Tint(kTrack, 1, a)), 3.0f);
      }
      // With a captionText assigned, the caption is left to that text object; drawing it here too
      // would double it.
      if (!dropdown->captionText)
        DrawLabel(dropdown->CaptionText(), Box{b.x0 + 8.0f * view_.scale, b.y0, b.x1 - h, b.y1}, h * 0.5f,
                  Tint(kFieldText, 1, a), false);
      const float s = h * 0.18f, cx = b.x1 - h * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
      draw_->AddTriangleFilled(ImVec2(cx - s, cy - s * 0.5f), ImVec2(cx + s, cy - s * 0.5f), ImVec2(cx, cy + s * 0.7f),
                               ToU32(Tint(kFieldText, 1, a)));
    } else if (dynamic_cast<engine::Button*>(c.get()) && !object.GetComponent<engine::Image>()) {
      // A button with no graphic of its own still needs something to press.
      draw_->AddRectFilled(p0, p1, ToU32(Tint(kFrame, rgb, alpha)), 4.0f);
    }
  }
  // The gamepad's selection: a bold warm ring a player sees from the sofa, on any face.
  if (const engine::EventSystem* events = engine::EventSystem::Current();
      events && events->SelectionShown() && events->SelectedObject() == &object) {
    // The ring is stroked along its middle, so half the width is added to the gap. At scale 1 the
    // width is 8 and pad is 8, which puts the ring's inner edge 4 pixels clear of the widget.
    const float width = std::max(3.0f, 8.0f * view_.scale), pad = 4.0f * view_.scale + width * 0.5f;
    draw_->AddRect(ImVec2(b.x0 - pad, b.y0 - pad), ImVec2(b.x1 + pad, b.y1 + pad), IM_COL32(255, 204, 51, 255),
                   10.0f * view_.scale, 0, width);
  }
}

namespace {
// An empty pointer with static lifetime, so DrawImage can bind a reference in the case where there
// is neither a material texture nor a sprite.
const std::shared_ptr<engine::Texture2D> kNoTexture;
}  // namespace

// Looks for a render target of the scene renderer first and only then asks the texture cache for
// an uploaded copy. Without a texture from either nothing is painted, unlike DrawImage, which
// falls back to a plain rectangle.
void UiRenderer::DrawRawImage(const engine::TextureImage& image, const Box& box, Color color) {
  const engine::Texture2D* shown = image.ShownTexture();
  if (!shown) return;
  const engine::Rect& uv = image.uvRect;
  // Pictures live on the GPU with their bottom row first, camera pictures as textures.
  if (const GLuint tex = scene_ ? scene_->TargetTexture(shown) : 0) {
    // The v coordinates are swapped because the bottom row is at v = 0: a full uvRect maps the
    // box's top left to (0, 1) and its bottom right to (1, 0).
    draw_->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), ImVec2(box.x0, box.y0), ImVec2(box.x1, box.y1),
                    ImVec2(uv.x, uv.y + uv.height), ImVec2(uv.x + uv.width, uv.y), ToU32(color));
    return;
  }
  const std::shared_ptr<engine::Texture2D>& texture = image.texture ? image.texture : image.material->mainTexture;
  if (const GLuint tex = textures_ && texture ? textures_->Get(texture) : 0)
    draw_->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), ImVec2(box.x0, box.y0), ImVec2(box.x1, box.y1),
                    ImVec2(uv.x, uv.y + uv.height), ImVec2(uv.x + uv.width, uv.y), ToU32(color));
}

// Settles the texture, then the region and the area it covers, and last the shape of the fill.
// Without a GL texture the same shapes are painted in plain colour.
void UiRenderer::DrawImage(const engine::Image& image, const Box& box, Color color) {
  const engine::Sprite* sprite = image.sprite.get();
  // A material's main texture (a livery) covers the whole image instead of the sprite.
  const engine::Texture2D* materialTexture = image.material ? image.material->mainTexture.get() : nullptr;
  const std::shared_ptr<engine::Texture2D>& texture =
      materialTexture ? image.material->mainTexture : sprite ? sprite->texture : kNoTexture;
  const GLuint tex = texture && textures_ ? textures_->Get(texture) : 0;
  Box area = box;
  // Sprite region in texture coordinates; v = 0 is the texture's bottom row.
  float u0 = 0, u1 = 1, vTop = 1, vBottom = 0;
  if (tex) {
    const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
    // A sprite rectangle without a size means the whole texture, and so does a material texture,
    // since the sprite's region refers to a different picture. A non-zero tex without a material
    // texture implies that sprite is set.
    const engine::Rect r = !materialTexture && sprite->rect.width > 0 && sprite->rect.height > 0
                               ? sprite->rect
                               : engine::Rect(0, 0, tw, th);
    u0 = r.x / tw;
    u1 = r.XMax() / tw;
    vBottom = r.y / th;
    vTop = r.YMax() / th;
    if (image.preserveAspect) {
      // Shrinks the area about its centre until it has the region's proportions. A square sprite
      // in a 200 by 100 box has aspect 1, so 50 pixels come off the left and the right.
      const float aspect = r.width / r.height, w = box.x1 - box.x0, h = box.y1 - box.y0;
      if (w > h * aspect) {
        const float pad = (w - h * aspect) * 0.5f;
        area.x0 += pad;
        area.x1 -= pad;
      } else if (aspect > 0.0f) {
        const float pad = (h - w / aspect) * 0.5f;
        area.y0 += pad;
        area.y1 -= pad;
      }
    }
  }
  const float w = area.x1 - area.x0, h = area.y1 - area.y0;
  // Also keeps uvAt from dividing by zero.
  if (w <= 0.0f || h <= 0.0f) return;
  const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex));
  // Maps a window position to texture coordinates across the full area, so a partial fill reveals
  // part of the picture instead of squeezing all of it in.
  auto uvAt = [&](float x, float y) {
    return ImVec2(u0 + (x - area.x0) / w * (u1 - u0), vTop + (y - area.y0) / h * (vBottom - vTop));
  };
  auto quad = [&](float x0, float y0, float x1, float y1) {
    if (tex)
      draw_->AddImage(id, ImVec2(x0, y0), ImVec2(x1, y1), uvAt(x0, y0), uvAt(x1, y1), ToU32(color));
    else
      draw_->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), ToU32(color));
  };
  if (image.type != engine::Image::Type::Filled) {
    quad(area.x0, area.y0, area.x1, area.y1);
    return;
  }
  const float fill = image.ShownFillAmount();
  if (fill <= 0.0f) return;
  switch (image.fillMethod) {
    case engine::Image::FillMethod::Horizontal:
      quad(area.x0, area.y0, area.x0 + w * fill, area.y1);
      return;
    case engine::Image::FillMethod::Vertical:
      // Window y grows downwards, so a vertical fill rises from the bottom by moving its top edge.
      quad(area.x0, area.y1 - h * fill, area.x1, area.y1);
      return;
    default:
      break;
  }
  // Radial fills as a clockwise fan clipped to the rectangle, from the usual origins:
  // 360 from the bottom about the centre, 180 from the left about the bottom edge's
  // middle, 90 from the top about the lower-left corner. (Angles: y points down.)
  ImVec2 centre((area.x0 + area.x1) * 0.5f, (area.y0 + area.y1) * 0.5f);
  // With y pointing down, an angle of pi/2 is straight down and growing angles turn clockwise on
  // screen. A 360 fill of 0.25 therefore sweeps from the bottom to the left.
  float start = engine::kPi * 0.5f, full = 2.0f * engine::kPi;
  if (image.fillMethod == engine::Image::FillMethod::Radial180) {
    centre = ImVec2(centre.x, area.y1);
    start = engine::kPi;
    full = engine::kPi;
  } else if (image.fillMethod == engine::Image::FillMethod::Radial90) {
    centre = ImVec2(area.x0, area.y1);
    start = -engine::kPi * 0.5f;
    full = engine::kPi * 0.5f;
  }
  // The full diagonal is no shorter than the distance from any of the three centres to a corner,
  // so the clip rectangle, not the arc, shapes the outer edge.
  const float radius = std::sqrt(w * w + h * h);
  // Detail follows the amount filled: a half fill uses 32 triangles, and a sliver still gets 2.
  const int segments = std::max(2, static_cast<int>(std::ceil(64.0f * fill)));
  const float sweep = full * fill;
  // Without a texture of its own the fan samples the font atlas, where this texel is white, so the
  // vertex colour comes out unchanged.
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  const ImU32 col = ToU32(color);
  draw_->PushClipRect(ImVec2(area.x0, area.y0), ImVec2(area.x1, area.y1), true);
  // The texture must be set before reserving, because the reserved triangles are added to the draw
  // command that is current at that moment.
  if (tex) draw_->PushTextureID(id);
  // One centre plus segments + 1 rim points makes segments + 2 vertices. The writes below must
  // match these counts exactly.
  draw_->PrimReserve(segments * 3, segments + 2);
  // Read after PrimReserve, which may restart vertex numbering when 16-bit indices run out, and
  // before PrimWriteVtx, which advances it.
  const ImDrawIdx base = static_cast<ImDrawIdx>(draw_->_VtxCurrentIdx);
  draw_->PrimWriteVtx(centre, tex ? uvAt(centre.x, centre.y) : white, col);
  for (int k = 0; k <= segments; ++k) {
    const float a = start + sweep * static_cast<float>(k) / static_cast<float>(segments);
    const ImVec2 p(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius);
    // Rim points beyond the area get texture coordinates outside the region. That keeps the
    // mapping linear across each triangle, and the clip hides the excess.
    draw_->PrimWriteVtx(p, tex ? uvAt(p.x, p.y) : white, col);
  }
  for (int k = 0; k < segments; ++k) {
    // Triangle k joins the centre with rim points k and k + 1; the first uses base, base + 1 and
    // base + 2.
    draw_->PrimWriteIdx(base);
    draw_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + k));
    draw_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + k));
  }
  if (tex) draw_->PopTextureID();
  draw_->PopClipRect();
}

// Draws a single unwrapped, unclipped line, centred vertically. The box's right edge matters only
// when centre is set; otherwise the text starts at x0 and may run past it.
void UiRenderer::DrawLabel(const std::string& text, const Box& box, float size, Color color, bool centre) {
  ImFont* font = FontFor(size);
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  const float x = centre ? (box.x0 + box.x1 - extent.x) * 0.5f : box.x0;
  const float y = (box.y0 + box.y1 - extent.y) * 0.5f;
  draw_->AddText(font, size, ImVec2(x, y), ToU32(color), text.data(), text.data() + text.size());
}

// Parses the markup into plain text and coloured spans, breaks the plain text into lines, then
// draws each line span by span. Lines and spans are both byte offsets into the same plain string,
// which is what allows them to be intersected.
void UiRenderer::DrawText(const engine::Text& text, const Box& box) {
  rich_.Parse(text.text, text.richText, text.color);
  const std::string& plain = rich_.Plain();
  if (plain.empty()) return;
  // A label scaled by its transform (a pulsing prize) grows with it.
  const float grow = std::fabs(text.GetTransform().LossyScale().y);
  // A zero transform scale counts as 1 and a font size below 1 as 1, so the size stays positive
  // for any positive view scale.
  const float size = static_cast<float>(std::max(text.fontSize, 1)) * view_.scale * (grow > 0.0f ? grow : 1.0f);
  ImFont* font = FontFor(size);
  // ImGui's wrapping wants a ratio to the baked size, not pixels: text of 30 pixels uses the 32
  // font at 0.9375.
  const float scale = size / font->FontSize;
  const float wrap = std::max(box.x1 - box.x0, 1.0f);

  // Lines: paragraphs split at '\n', then word-wrapped to the rectangle's width.
  lines_.clear();
  const char* base = plain.data();
  const char* end = base + plain.size();
  for (const char* s = base;;) {
    const char* nl = std::find(s, end, '\n');
    // An empty paragraph still takes up a line. Text ending in a newline thus gets a blank last
    // line: "a\n" gives the ranges 0..1 and 2..2.
    if (s == nl) lines_.emplace_back(s - base, s - base);
    for (const char* ls = s; ls < nl;) {
      const char* le = font->CalcWordWrapPositionA(scale, ls, nl, wrap);
      if (le <= ls) {  // not even one character fits: take one anyway (whole UTF-8 sequence)
        le = ls + 1;
        while (le < nl && (static_cast<unsigned char>(*le) & 0xC0) == 0x80) ++le;
      }
      // Blanks at a wrap point are skipped so the next line starts on a word, but those that open
      // a paragraph are kept as indentation.
      lines_.emplace_back(ls - base, le - base);
      ls = le;
      while (ls < nl && (*ls == ' ' || *ls == '\t')) ++ls;
    }
    if (nl == end) break;
    s = nl + 1;
  }

  const int anchor = static_cast<int>(text.alignment);
  // The alignment value counts row by row through a 3 by 3 grid: 5 gives vertical 1 and horizontal
  // 2, which is middle right.
  const int vertical = anchor / 3, horizontal = anchor % 3;
  const float total = size * static_cast<float>(lines_.size());
  // Text taller than its box is not cut: top-aligned text overflows below, bottom-aligned above,
  // and centred text at both ends.
  float y = vertical == 0 ? box.y0 : vertical == 1 ? (box.y0 + box.y1 - total) * 0.5f : box.y1 - total;
  // The horizontal limits start inside out, so the first line's min and max replace them.
  // Non-empty text has at least one line, so they do get replaced.
  TextBox drawn{&text.GetSceneObject(), 1e30f, y, -1e30f, y + total};
  for (const auto& [lb, leRaw] : lines_) {
    size_t le = leRaw;
    while (le > lb && (plain[le - 1] == ' ' || plain[le - 1] == '\t')) --le;
    // Measured after the trailing blanks are trimmed, or centred and right-aligned lines would
    // appear shifted to the left.
    const float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, base + lb, base + le).x;
    float x = horizontal == 0 ? box.x0 : horizontal == 1 ? (box.x0 + box.x1 - width) * 0.5f : box.x1 - width;
    drawn.x0 = std::min(drawn.x0, x);
    drawn.x1 = std::max(drawn.x1, x + width);
    for (const auto& span : rich_.Spans()) {
      // The part of the span that lies on this line: a span of 3..10 on a line of 5..12 draws
      // 5..10. Spans must be in text order, since x moves on after each one.
      const size_t sb = std::max(span.begin, lb), se = std::min(span.end, le);
      if (sb >= se) continue;
      // A soft drop shadow under every label: light text stays readable over a bright
      // scene and coloured text (the player's row) over a grey panel.
      const float drop = std::max(1.0f, 0.06f * size);
      draw_->AddText(font, size, ImVec2(x + drop, y + drop), ToU32(Color(0.0f, 0.0f, 0.0f, 0.55f * span.color.a)),
                     base + sb, base + se);
      draw_->AddText(font, size, ImVec2(x, y), ToU32(span.color), base + sb, base + se);
      x += font->CalcTextSizeA(size, FLT_MAX, 0.0f, base + sb, base + se).x;
    }
    y += size;
  }
  // Records boxes only while there is spare capacity, so the vector does not grow after its first
  // reservation. Texts beyond that are still drawn but leave no box.
  if (textBoxes_.size() < textBoxes_.capacity() || textBoxes_.capacity() == 0) {
    if (textBoxes_.capacity() == 0) textBoxes_.reserve(128);
    textBoxes_.push_back(drawn);
  }
}

// Runs after both scenes and paints on the foreground list, so the options cover other widgets,
// including those of the persistent scene.
void UiRenderer::DrawOpenDropdown() {
  const engine::Dropdown* d = widgets_ ? widgets_->OpenDropdown() : nullptr;
  const auto* rect = d ? d->GetSceneObject().GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  const engine::Rect r = rect->ScreenRect();
  const int count = static_cast<int>(d->Options().size());
  const float size = WidgetInput::OptionRect(r, 0, count).height * 0.5f * view_.scale;
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  ImDrawList* saved = draw_;
  // DrawLabel writes to draw_, so it is pointed at the foreground list for the loop and restored
  // afterwards.
  draw_ = fg;
  for (int i = 0; i < count; ++i) {
    const engine::Rect o = WidgetInput::OptionRect(r, i, count);
    const Box b = ToScreen(o);
    // Tested in engine units, before the flip, because pointer_ is in those units too.
    const bool hover = o.Contains(pointer_);
    // The current value keeps its accent colour even under the pointer, matching the white label
    // chosen for it below.
    const Color bg = i == d->Value() ? kAccent : hover ? kHover : kField;
    fg->AddRectFilled(ImVec2(b.x0, b.y0), ImVec2(b.x1, b.y1), ToU32(bg));
    fg->AddRect(ImVec2(b.x0, b.y0), ImVec2(b.x1, b.y1), ToU32(kTrack));
    DrawLabel(d->Options()[static_cast<size_t>(i)], Box{b.x0 + 8.0f * view_.scale, b.y0, b.x1, b.y1}, size,
              i == d->Value() ? Color::White() : kFieldText, false);
  }
  draw_ = saved;
}

}  // namespace frontend
