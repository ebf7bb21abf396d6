// Ghost laps: any bytes are refused in one line or read as a lap of finite, ordered poses.
#include <cmath>
#include <cstdlib>

#include "fuzz_target.h"
#include "game/race/ghost_car.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  std::string error;
  const auto lap = game::GhostLap::Decode(bytes, "ghost", error);
  if (!lap) {
    // A refusal must carry a reason of exactly one line: an empty error or one holding a newline
    // aborts, which the fuzzer reports as a crash.
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  // Starting from 0 makes a negative first time abort too, while equal neighbouring times pass.
  float last = 0.0f;
  for (const game::GhostPose& p : lap->poses) {
    if (!std::isfinite(p.position.x) || p.time < last || p.time > lap->lapTime) std::abort();
    last = p.time;
  }
  std::size_t hint = 0;
  (void)lap->At(lap->lapTime * 0.5f, hint);
  return 0;
}

std::vector<std::string> FuzzSeeds() {
  game::GhostLap lap;
  lap.lapTime = 2.0f;
  // Five poses at 0, 0.5, 1, 1.5 and 2 s: the last falls exactly on lapTime, the latest time the
  // check above accepts.
  for (int i = 0; i <= 4; ++i)
    lap.poses.push_back({0.5f * static_cast<float>(i), {static_cast<float>(i), 0.0f, 1.0f}, engine::Quat::Identity()});
  std::vector<unsigned char> bytes;
  lap.Encode(bytes);
  return {std::string(bytes.begin(), bytes.end())};
}
