/*
 * A rectangle held as one corner and a size; the far edges are computed on request, so changing x
 * or y moves it whole.
 */
#pragma once
#include "engine/core/math.h"

namespace engine {

// Axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

  constexpr float XMin() const { return x; }
  constexpr float YMin() const { return y; }
  // With a negative width this lies left of XMin(), and Contains() accepts no point.
  constexpr float XMax() const { return x + width; }
  constexpr float YMax() const { return y + height; }
  constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vec2 Size() const { return {width, height}; }
  // Edges included.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  // Exact float comparison.
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
