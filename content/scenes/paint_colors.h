#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Resources;
}

namespace content {

struct PaintColor {
  std::string name;
  engine::Color color;
  int cost = 0;
};

// The paint shop's colours from "paint/colors.json", in button (colour id) order.
// A bad entry is logged and skipped; without any the shop has the factory paint.
std::vector<PaintColor> LoadPaintColors(const engine::Resources& resources);

}  // namespace content
