/*
 * Turns the text asset named colors into the list of paints the shop sells. The JSON is checked
 * entry by entry, and what passes is returned in file order. If nothing passes, one free paint is
 * returned instead, so the caller does not get an empty list.
 */
#include "content/scenes/paint_colors.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/resources.h"

namespace content {

std::vector<PaintColor> LoadPaintColors(const engine::Resources& resources) {
  std::vector<PaintColor> out;
  for (const engine::TextAsset& asset : resources.LoadAll("paint")) {
    if (asset.name != "colors") continue;
    auto doc = nlohmann::json::parse(asset.text, nullptr, /*allow_exceptions=*/false);
    const auto* list = doc.is_object() && doc.contains("colors") ? &doc["colors"] : nullptr;
    if (!list || !list->is_array()) break;
    for (const auto& c : *list) {
      const auto& rgb = c.contains("color") ? c["color"] : nlohmann::json();
      // is_object has to come first because value() throws on anything but an object; the get
      // calls below rely on these type checks too.
      const bool ok = c.is_object() && c.value("name", nlohmann::json()).is_string() && rgb.is_array() &&
                      rgb.size() == 3 && c.value("cost", nlohmann::json()).is_number_integer() &&
                      std::all_of(rgb.begin(), rgb.end(), [](const auto& v) { return v.is_number(); });
      if (!ok || c["cost"].get<long long>() < 0) {
        engine::Log::Error("Paint file paint/colors: entry " + std::to_string(out.size()) + " is not a colour, skipped");
        continue;
      }
      // The cost is read as long long and capped at 1 << 30, so 5000000000 becomes 1073741824
      // instead of overflowing the int.
      out.push_back({c["name"].get<std::string>(),
                     engine::Color(rgb[0].get<float>(), rgb[1].get<float>(), rgb[2].get<float>(), 1.0f),
                     static_cast<int>(std::min<long long>(c["cost"].get<long long>(), 1 << 30))});
    }
    if (!out.empty()) return out;
  }
  // Without the file the shop still sells the factory paint.
  engine::Log::Error("Paint file paint/colors is missing or holds no colour; the paint shop has only the factory paint");
  out.push_back({"Factory", engine::Color(0.85f, 0.12f, 0.10f, 1.0f), 0});
  return out;
}

}  // namespace content
