// Without libFuzzer (the GCC builds): runs the seeds, then mutations of them (bits
// flipped, bytes cut, spliced, repeated, set to edge values) for a few seconds from a
// fixed seed, so the short run in CI is the same run every time. A crash is the failure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "fuzz_target.h"

namespace {

std::string Mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937& rng) {
  auto pick = [&](std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0; };
  const int edits = 1 + static_cast<int>(pick(6));
  for (int e = 0; e < edits; ++e) {
    switch (pick(6)) {
      case 0:
        if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
        break;
      case 1:
        s.resize(pick(s.size() + 1));
        break;
      case 2: {
        const std::string& other = seeds[pick(seeds.size())];
        const std::size_t from = pick(other.size() + 1);
        s.insert(pick(s.size() + 1), other.substr(from, pick(other.size() - from + 1)));
        break;
      }
      case 3:
        if (!s.empty()) {
          const std::size_t at = pick(s.size());
          s.insert(at, s.substr(at, pick(64) + 1));
        }
        break;
      case 4:
        if (s.size() >= 4) {
          static const unsigned char edges[] = {0x00, 0xff, 0x7f, 0x80, 0x01};
          const std::size_t at = pick(s.size() - 3);
          for (int k = 0; k < 4; ++k) s[at + static_cast<std::size_t>(k)] = static_cast<char>(edges[pick(5)]);
        }
        break;
      default: {
        static const char* tokens[] = {"1e38", "-1e400", "null", "[]", "{}", "\"x\"", "0", "-1", "1e-6", "true"};
        s.insert(pick(s.size() + 1), tokens[pick(10)]);
        break;
      }
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const std::vector<std::string> seeds = FuzzSeeds();
  if (seeds.empty() || seeds.front().empty()) {
    std::fputs("fuzz: no seed input\n", stderr);
    return 1;
  }
  auto run = [](const std::string& s) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  for (const std::string& s : seeds) run(s);
  run("");
  std::mt19937 rng(20270104);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long inputs = 0;
  std::string last = seeds.front();
  while (std::chrono::steady_clock::now() < end) {
    // Mostly from a seed; now and then on from the last input, to wander further.
    last = Mutate(inputs % 4 == 3 ? last : seeds[static_cast<std::size_t>(inputs) % seeds.size()], seeds, rng);
    run(last);
    ++inputs;
  }
  std::printf("fuzz: %ld inputs in %.1f s, none crashed\n", inputs, seconds);
  return 0;
}
