// Race records: any bytes are refused in one line or read as a record whose lists agree.
#include <cstdlib>

#include "content/play/race_record.h"
#include "engine/input/input.h"
#include "engine/scene/runtime.h"
#include "fuzz_target.h"
#include "runtime_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  std::string error;
  const auto record = content::RaceRecord::Decode(bytes, "record", error);
  if (!record) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  // Each frame's entry counts the steps it ran, so the sum must equal the length of the step list:
  // counts of 0, 1 and 3 need 4 steps and 3 deltas.
  std::size_t steps = 0;
  for (std::uint32_t n : record->frameSteps) steps += n;
  if (record->frameSteps.size() != record->frameDeltas.size() || steps != record->steps.size()) std::abort();
  return 0;
}

std::vector<std::string> FuzzSeeds() {
  testing_support::TempDir dir;
  const std::string path = dir.File("seed.rec");
  {
    // The runtime lives only inside this block, so it is gone before the file is read back, while
    // dir outlives it.
    engine::Runtime runtime;
    auto& recorder = runtime.Service<content::RaceRecorder>();
    content::RaceRecordHeader header;
    header.levelName = "City Circuit";
    header.character = "Nova";
    if (!recorder.Open(path, header)) return {};
    runtime.Service<engine::Input>().SetAxis("Vertical", 1.0f);
    // Short and long frames alternate, 0.01 s then 0.05 s, 0.18 s in all.
    for (int i = 0; i < 6; ++i) runtime.Frame(i % 2 ? 0.05f : 0.01f);
    if (!recorder.Close()) return {};
  }
  std::string error;
  auto bytes = engine::ReadFileChecked(path, 1 << 20, error);
  // A failed read still gives one seed, an empty one, whereas a failed Open or Close gives none.
  return {bytes ? std::string(bytes->begin(), bytes->end()) : std::string()};
}
