#pragma once
#include <cstddef>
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

// A shop of more would only be a slip in the file (and a garage of that many buttons).
inline constexpr std::size_t kMaxPaintColors = 256;

// The paint shop's colours from "paint/colors.json", in button (colour id) order.
// A bad entry is logged and skipped; a list longer than kMaxPaintColors is refused;
// without any colour the shop has the factory paint.
std::vector<PaintColor> LoadPaintColors(const engine::Resources& resources);

}  // namespace content
