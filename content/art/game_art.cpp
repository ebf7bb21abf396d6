/*
 * Draws the menu pictures pixel by pixel and registers each one by name as a function that makes
 * it. AddGameArt hands over the four fixed pictures first, then walks the level files and adds up
 * to two track pictures for each level. A track picture takes its shape from the scene's own
 * centreline, so it follows the track set-up without separate artwork. The drawing functions share
 * no state, and in all of them y grows upwards.
 */
#include "content/art/game_art.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/scenes/race_scene.h"
#include "engine/render/texture_2d.h"
#include "engine/scene/runtime.h"
#include "game/progression/level_so.h"

namespace content {

namespace {

using engine::Color;
using engine::Texture2D;

// Top view of a track: the road loop on grass, a chequered start line.
std::shared_ptr<Texture2D> TrackPicture(const std::string& name, const std::string& sceneName, int w, int h) {
  auto tex = std::make_shared<Texture2D>(name, w, h, true, Color(0.22f, 0.42f, 0.2f, 1.0f));
  const TrackSetup desc = TrackForScene(sceneName);
  const auto& line = desc.centreline;
  // With fewer than two points there is no loop to draw, so the picture stays plain grass; line[0]
  // below relies on this check.
  if (line.size() < 2) return tex;
  float x0 = line[0].x, x1 = x0, z0 = line[0].z, z1 = z0;
  for (const auto& p : line) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    z0 = std::min(z0, p.z);
    z1 = std::max(z1, p.z);
  }
  const float margin = 0.12f;
  // One scale for both axes keeps the track's proportions, and the smaller one makes both fit. In
  // a 320 x 180 picture the margins leave 243.2 x 136.8 pixels, so a track of 160 x 100 gets
  // min(1.52, 1.368) = 1.368. The floor of 1 avoids dividing by zero when all points share an x or
  // z.
  const float scale = std::min(w * (1 - 2 * margin) / std::max(x1 - x0, 1.0f), h * (1 - 2 * margin) / std::max(z1 - z0, 1.0f));
  // The space left over is split evenly, which centres the track on the axis that did not set the
  // scale.
  const float ox = (w - (x1 - x0) * scale) * 0.5f, oy = (h - (z1 - z0) * scale) * 0.5f;
  // At least 1.5 pixels, so that the road still shows in a small picture of a large track.
  const float halfRoad = std::max(1.5f, desc.roadWidth * 0.5f * scale);
  // Fills a disc and clips it to the picture, so callers may stamp across an edge.
  auto stamp = [&](float cx, float cy, float r, Color c) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
      for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
        if (x >= 0 && y >= 0 && x < w && y < h && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
          tex->SetPixel(x, y, c);
  };
  // The kerb goes round the whole loop before any tarmac; done segment by segment, the wider kerb
  // discs of one segment would cover the end of the road before it.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < line.size(); ++i) {
      const auto& a = line[i];
      // The modulo joins the last point back to the first and closes the loop.
      const auto& b = line[(i + 1) % line.size()];
      const float ax = ox + (a.x - x0) * scale, ay = oy + (a.z - z0) * scale;
      const float bx = ox + (b.x - x0) * scale, by = oy + (b.z - z0) * scale;
      // About one disc per pixel of length leaves no gaps. The minimum of 1 covers two points that
      // fall on the same pixel and keeps the division by steps valid. The end point is left out,
      // as the next segment starts there.
      const int steps = std::max(1, static_cast<int>(std::hypot(bx - ax, by - ay)));
      for (int k = 0; k < steps; ++k) {
        const float t = static_cast<float>(k) / steps;
        // Kerb first, then the tarmac over it.
        if (pass == 0) stamp(ax + (bx - ax) * t, ay + (by - ay) * t, halfRoad + 1.5f, Color(0.9f, 0.9f, 0.9f, 1.0f));
        else stamp(ax + (bx - ax) * t, ay + (by - ay) * t, halfRoad, Color(0.28f, 0.28f, 0.3f, 1.0f));
      }
    }
  // The start is the first centreline point, marked by a yellow disc of 0.8 of the half road
  // width, so it stays on the tarmac.
  const float sx = ox + (line[0].x - x0) * scale, sy = oy + (line[0].z - z0) * scale;
  stamp(sx, sy, halfRoad * 0.8f, Color(1.0f, 0.85f, 0.1f, 1.0f));
  return tex;
}

// A white square with rounded corners and a soft edge, tinted by the image colour.
std::shared_ptr<Texture2D> Swatch() {
  constexpr int n = 64;
  auto tex = std::make_shared<Texture2D>(kSwatchSprite, n, n, true, Color::Clear());
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Distance beyond an inner 40 x 40 square; with the 12 pixel corner radius it reaches 20 +
      // 12 = 32, the edge of the picture.
      const float dx = std::max(std::abs(x + 0.5f - n / 2.0f) - 20.0f, 0.0f);
      const float dy = std::max(std::abs(y + 0.5f - n / 2.0f) - 20.0f, 0.0f);
      // Opaque up to a distance of 11, then fading to nothing at 12. The outermost pixel at
      // mid-edge lies 31.5 from the centre, so its distance is 11.5 and its alpha 0.5.
      const float alpha = engine::Clamp01(12.0f - std::sqrt(dx * dx + dy * dy));
      tex->SetPixel(x, y, Color(1, 1, 1, alpha));
    }
  return tex;
}

// A padlock: a dark body with a shackle above, on a transparent square.
std::shared_ptr<Texture2D> Lock() {
  constexpr int n = 64;
  auto tex = std::make_shared<Texture2D>(kLockSprite, n, n, true, Color::Clear());
  const Color metal(0.95f, 0.8f, 0.25f, 1.0f), dark(0.1f, 0.1f, 0.12f, 1.0f);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // cx is measured from the vertical middle line, cy from the bottom row.
      const float cx = x + 0.5f - 32.0f, cy = y + 0.5f;
      const bool body = std::abs(cx) <= 18.0f && cy >= 8.0f && cy <= 36.0f;
      // The shackle is a half ring centred on the body's top edge at 36, so its two ends meet the
      // body without a gap.
      const float r = std::hypot(cx, cy - 36.0f);
      const bool shackle = cy > 36.0f && r >= 9.0f && r <= 14.0f;
      const bool hole = std::abs(cx) <= 3.0f && cy >= 16.0f && cy <= 26.0f;
      if (body) tex->SetPixel(x, y, hole ? dark : metal);
      else if (shackle) tex->SetPixel(x, y, metal);
    }
  return tex;
}

// A tick mark for the equipped colour.
std::shared_ptr<Texture2D> Tick() {
  constexpr int n = 32;
  auto tex = std::make_shared<Texture2D>(kTickSprite, n, n, true, Color::Clear());
  // True within 3 pixels of the segment from a to b. Clamping t to 0..1 measures from the nearer
  // end beyond the segment, which rounds the stroke's ends. The two ends must differ, or the
  // division is by zero.
  auto near = [](float px, float py, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay;
    const float t = engine::Clamp01(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy));
    return std::hypot(px - (ax + vx * t), py - (ay + vy * t)) <= 3.0f;
  };
  // The two strokes share the point (13, 8), so they join in one unbroken tick.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (near(x + 0.5f, y + 0.5f, 6, 16, 13, 8) || near(x + 0.5f, y + 0.5f, 13, 8, 27, 25))
        tex->SetPixel(x, y, Color(0.2f, 0.9f, 0.3f, 1.0f));
  return tex;
}

// A coupe from the side: the body white (the paint tints it), glass and tyres dark.
std::shared_ptr<Texture2D> CarSide() {
  constexpr int w = 256, h = 112;
  auto tex = std::make_shared<Texture2D>(kCarSideSprite, w, h, true, Color::Clear());
  const Color glass(0.15f, 0.2f, 0.25f, 1.0f), tyre(0.07f, 0.07f, 0.08f, 1.0f), rim(0.7f, 0.7f, 0.72f, 1.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The nose and tail limits round only the upper corners: at the top, py = 58, the nose is 14
      // above its arc centre, so px may be at most about 7.7 left of 24 and the body starts near
      // 16.3.
      const float px = x + 0.5f, py = y + 0.5f;
      // Body: a low box with rounded nose and tail; cabin: a trapezoid on top.
      const bool body = py >= 22 && py <= 58 && px >= 8 && px <= 248 &&
                        std::hypot(std::max(0.0f, 24 - px), std::max(0.0f, py - 44)) <= 16 &&
                        std::hypot(std::max(0.0f, px - 236), std::max(0.0f, py - 48)) <= 12;
      // The lean grows from 0 at the cabin's foot to 28.8 at its top, moving the left edge from 70
      // to 98.8 and the right edge from 196 to about 178.7.
      const float top = 90, lean = (py - 58) * 0.9f;
      const bool cabin = py > 58 && py <= top && px >= 70 + lean && px <= 196 - lean * 0.6f;
      // The glass is inset from the cabin's sides and top, and the gap around 132 leaves a
      // body-coloured pillar between two panes.
      const bool window = cabin && py <= top - 6 && px >= 78 + lean && px <= 188 - lean * 0.6f && std::abs(px - 132) > 3;
      bool wheel = false, hub = false;
      for (float cx : {60.0f, 198.0f}) {
        const float r = std::hypot(px - cx, py - 24);
        wheel = wheel || r <= 20;
        hub = hub || r <= 9;
      }
      // The order is the layering: wheels cover the body, and glass covers the cabin it lies in.
      if (wheel) tex->SetPixel(x, y, hub ? rim : tyre);
      else if (window) tex->SetPixel(x, y, glass);
      else if (body || cabin) tex->SetPixel(x, y, Color::White());
    }
  return tex;
}

}  // namespace

void AddGameArt(engine::Runtime& runtime) {
  engine::Resources& resources = runtime.GetResources();
  resources.AddTexture(kSwatchSprite, Swatch);
  resources.AddTexture(kLockSprite, Lock);
  resources.AddTexture(kTickSprite, Tick);
  resources.AddTexture(kCarSideSprite, CarSide);
  // The level pictures, by the names the level files give them.
  for (const engine::TextAsset& asset : resources.LoadAll(game::LevelSO::kFolder)) {
    const game::LevelSO level = game::LevelSO::FromJson(asset.name, asset.text);
    // The makers below capture their own copies of the scene and picture names, because level is
    // gone at the end of this pass.
    const std::string scene = level.sceneName;
    if (level.largerImage)
      resources.AddTexture(level.largerImage->name,
                           [name = level.largerImage->name, scene] { return TrackPicture(name, scene, 320, 180); });
    if (level.smallerImage)
      resources.AddTexture(level.smallerImage->name,
                           [name = level.smallerImage->name, scene] { return TrackPicture(name, scene, 128, 72); });
  }
}

}  // namespace content
