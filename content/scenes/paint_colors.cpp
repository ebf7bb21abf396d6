/*
 * Turns the "colors" text asset into the list of paints on sale and finds a paint in such a list
 * by id. A missing asset, an unusable list and a list without one good entry all end at the same
 * one-paint fallback, so the loaded list is never empty.
 */
#include "content/scenes/paint_colors.h"

#include <algorithm>
#include <limits>

#include "engine/core/data_fields.h"
#include "engine/core/log.h"
#include "engine/scene/resources.h"

namespace content {

namespace {

using Json = engine::DataFields::Json;

// "color": [r, g, b], each 0..1.
bool ReadColor(const engine::DataFields& r, const Json& entry, const std::string& field, engine::Color& out) {
  const Json* rgb = r.List(entry, field, 3, 3, /*required=*/true);
  if (!rgb) return false;
  float c[3];
  for (int i = 0; i < 3; ++i)
    if (!r.NumberValue((*rgb)[static_cast<size_t>(i)], field, c[i], 0.0f, 1.0f)) return false;
  // Written only once all three channels have passed, so a failed read leaves the caller's colour
  // as it was.
  out = engine::Color(c[0], c[1], c[2], 1.0f);
  return true;
}

}  // namespace

std::vector<PaintColor> LoadPaintColors(const engine::Resources& resources) {
  std::vector<PaintColor> out;
  for (const engine::TextAsset& asset : resources.LoadAll("paint")) {
    if (asset.name != "colors") continue;
    const engine::DataFields r("Paint file", "paint/colors");
    const auto doc = r.Parse(asset.text, "the paint shop has only the factory paint");
    const Json* list = doc ? r.List(*doc, "colors", 1, std::numeric_limits<std::size_t>::max(), /*required=*/true) : nullptr;
    if (!list) break;
    const size_t count = std::min(list->size(), kMaxPaintColors);
    if (count < list->size())
      r.Say(": " + std::to_string(list->size()) + " colours, more than the " + std::to_string(kMaxPaintColors) +
            " a shop sells; the first " + std::to_string(kMaxPaintColors) + " are on sale");
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const Json& c = (*list)[i];
      const std::string where = "colors[" + std::to_string(i) + "].";
      PaintColor paint;
      // The id is the place in the file, not in the result: if entry 1 of three is bad, the ids
      // are 0 and 2, so an id must not be used as an index.
      paint.id = static_cast<int>(i);
      if (!c.is_object() || !r.String(c, where + "name", paint.name, true) || !ReadColor(r, c, where + "color", paint.color) ||
          !r.Int(c, where + "cost", paint.cost, 0, 1 << 30, true)) {
        r.Say(": " + where.substr(0, where.size() - 1) + " is not a colour, skipped");
        continue;
      }
      out.push_back(std::move(paint));
    }
    if (!out.empty()) return out;
  }
  // Without the file the shop still sells the factory paint.
  engine::Log::Error("Paint file paint/colors is missing or holds no colour; the paint shop has only the factory paint");
  // Id 0 is also the first file entry's id, so a stored 0 still finds a paint here, while other
  // ids find none.
  out.push_back({0, "Factory", engine::Color(0.85f, 0.12f, 0.10f, 1.0f), 0});
  return out;
}

// The pointer is into the caller's vector and dangles once that is destroyed or reallocated.
const PaintColor* FindPaintColor(const std::vector<PaintColor>& colors, int id) {
  for (const PaintColor& c : colors)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace content
