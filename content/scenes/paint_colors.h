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
  int id = 0;  // its place in the file: what a purchase and the equipped colour are stored as
  std::string name;
  engine::Color color;
  int cost = 0;
};

// A shop of more would only be a slip in the file; the shop pages through what it sells.
inline constexpr std::size_t kMaxPaintColors = 256;

// The paint shop's colours from "paint/colors.json", in file order. A bad entry is logged
// and skipped, and a list longer than kMaxPaintColors is cut there (logged): either way
// every other colour keeps its id, so what a player bought stays what they bought.
// Without any colour the shop has the factory paint.
std::vector<PaintColor> LoadPaintColors(const engine::Resources& resources);
// The colour of `id`, or null when the list has none of that id.
const PaintColor* FindPaintColor(const std::vector<PaintColor>& colors, int id);

}  // namespace content
