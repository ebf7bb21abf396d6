// What a player hears, recorded through SDL's disk audio driver while the own race runs
// in a window: every car's engine, no gap in the sound even when frames come slowly, no
// sample past the limiter's ceiling. Skipped where no window can be opened.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "frontend/window.h"
#include "test_window.h"
#include "game/state/scene_names.h"
#include "runtime_fixture.h"

namespace {

struct Heard {
  float rms = 0.0f;
  float longestGapMs = 0.0f;  // the longest run of silent frames
  float overCeiling = 0.0f;   // share of samples past the limiter's ceiling
  float seconds = 0.0f;
};

class RaceSoundTest : public ::testing::Test {
 protected:
  static constexpr int kRate = 48000;  // the device's
  testing_support::TempDir dir;
  std::string recording = dir.File("heard.raw");

  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }

  // The own race at `fps` frames a second for `seconds` of wall time and until the
  // device has taken `seconds` of sound (a loaded machine runs the disk driver's thread
  // late, so wall time alone may hold less sound); what the disk driver got. A device
  // that stops gives up after eight times as long. Nothing without a window.
  std::optional<Heard> Listen(float fps, float seconds) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    frontend::WindowOptions options = test_window::Options("race sound test", 320, 180);
    options.audio = true;  // what is heard is what is tested
    std::string error;
    auto window = frontend::Window::Open(options, &error);
    if (!window) return std::nullopt;
    EXPECT_EQ(window->Audio().DriverName(), "disk");
    auto runtime = std::make_unique<engine::Runtime>(std::make_unique<engine::Store>(dir.File("progress.db")));
    content::PrepareGame(*runtime);
    window->PumpEvents(*runtime, 1.0f / fps);
    content::AddGameScenes(*runtime);
    EXPECT_TRUE(runtime->LoadScene(game::scenes::kRaceTrack));
    runtime->onRender = [&] { window->Render(*runtime); };
    const Uint64 start = SDL_GetTicks64();
    const long startFrames = window->Audio().MixedFrames();
    const auto wallMs = [&] { return static_cast<float>(SDL_GetTicks64() - start); };
    const auto soundMs = [&] { return 1000.0f * static_cast<float>(window->Audio().MixedFrames() - startFrames) / kRate; };
    for (int frame = 1; wallMs() < 8000.0f * seconds && (wallMs() < 1000.0f * seconds || soundMs() < 1000.0f * seconds);
         ++frame) {
      window->PumpEvents(*runtime, 1.0f / fps);
      runtime->Frame(1.0f / fps);
      // A slow machine: the frame is over when its time is.
      const Uint64 due = start + static_cast<Uint64>(static_cast<float>(frame) * 1000.0f / fps);
      const Uint64 now = SDL_GetTicks64();
      if (due > now) SDL_Delay(static_cast<Uint32>(due - now));
    }
    runtime->onRender = nullptr;
    window.reset();  // closes the device, so the file is whole
    runtime.reset();
    return Measure();
  }

  Heard Measure() const {
    std::ifstream raw(recording, std::ios::binary | std::ios::ate);
    std::vector<float> samples(raw ? static_cast<size_t>(raw.tellg()) / sizeof(float) : 0);
    raw.seekg(0);
    raw.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    Heard h;
    // From the first sound on: the device may start a buffer before the first frame's capture.
    size_t first = 0;
    while (first < samples.size() && std::fabs(samples[first]) < 1e-5f) ++first;
    first -= first % 2;
    double sum = 0.0;
    size_t silent = 0, longest = 0, over = 0;
    for (size_t i = first; i + 1 < samples.size(); i += 2) {
      const float l = samples[i], r = samples[i + 1];
      sum += 0.5 * (static_cast<double>(l) * l + static_cast<double>(r) * r);
      over += (std::fabs(l) > engine::AudioMixer::kCeiling + 1e-4f) + (std::fabs(r) > engine::AudioMixer::kCeiling + 1e-4f);
      silent = std::max(std::fabs(l), std::fabs(r)) < 1e-5f ? silent + 1 : 0;
      longest = std::max(longest, silent);
    }
    const size_t frames = (samples.size() - first) / 2;
    if (frames == 0) return h;
    h.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(frames)));
    h.longestGapMs = 1000.0f * static_cast<float>(longest) / kRate;
    h.overCeiling = static_cast<float>(over) / static_cast<float>(2 * frames);
    h.seconds = static_cast<float>(frames) / kRate;
    return h;
  }
};

TEST_F(RaceSoundTest, TheEnginesSoundWithoutAGapAtTenFramesASecond) {
  const std::optional<Heard> heard = Listen(10.0f, 2.5f);
  if (!heard) GTEST_SKIP() << "no window here";
  const Heard& h = *heard;
  EXPECT_GT(h.seconds, 2.0f) << "the device ran the whole time";
  EXPECT_GT(h.rms, 0.02f) << "four engines idling on the grid";
  EXPECT_LE(h.longestGapMs, 20.0f);
  EXPECT_EQ(h.overCeiling, 0.0f);
  std::printf("heard %.2f s: rms %.4f, longest gap %.1f ms, past the ceiling %.4f %%\n", h.seconds, h.rms,
              h.longestGapMs, 100.0f * h.overCeiling);
}

}  // namespace
