// Track files: any text gives a track a race can be built on (the file's, or the
// fallback loop), with finite points that close a loop of sane length.
#include <cmath>
#include <cstdlib>

#include "content/tracks/track_builder.h"
#include "content/tracks/track_file.h"
#include "engine/core/log.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::Log::SetQuiet(true), true);
  (void)quiet;
  const content::TrackFile file =
      content::TrackFromJson("fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
  const auto& line = file.desc.centreline;
  if (line.size() < 3) std::abort();
  for (const engine::Vec3& p : line)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
        std::fabs(p.x) > 2.0f * content::kMaxCoordinate || std::fabs(p.z) > 2.0f * content::kMaxCoordinate)
      std::abort();
  const float length = content::LoopLength(line);
  if (!(length > 1.0f && length < 2.0f * content::kMaxLoopLength)) std::abort();
  return 0;
}

std::vector<std::string> FuzzSeeds() {
  return {R"({"name": "Seed", "width": 12, "grid": {"columns": 2},
              "points": [{"x": 0, "z": 0, "radius": 30, "kerb": "both"}, {"x": 0, "z": 300, "bank": 5},
                         {"x": 200, "z": 300, "y": 4}, {"x": 260, "z": 80, "radius": 12}],
              "pit": {"side": "right", "from": 10, "length": 60},
              "objects": [{"kind": "tyres", "corner": 1, "count": 3, "spacing": 8, "side": "outside"}]})"};
}
