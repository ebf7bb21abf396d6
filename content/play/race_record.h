#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/scene/component.h"
#include "engine/scene/runtime.h"

namespace content {

enum class RaceKind : std::uint8_t { Lap = 0, OwnRace = 1 };

// Everything besides the driver's hands that makes a race what it is: enough to
// build the same race again on any store.
struct RaceRecordHeader {
  RaceKind kind = RaceKind::Lap;
  int level = 0;
  std::string levelName;   // the lap race's level, so a scratch store can own it
  int laps = 1;
  std::uint64_t seed = 1;
  int aiCars = 3;
  std::string difficulty;  // "" = the level file's
  std::string character;
  bool offroadSpawner = true;
  // The balance and drift points as the race began: the finish screen's sums and the
  // drift scorer's running total start from them.
  int startCash = 0;
  int startScores = 0;
  float fixedStep = 0.02f;
  bool waitForAll = false;  // the lap race ran on until every car was through
};

// The player's hands in one physics step.
struct RecordedStep {
  static constexpr std::uint8_t kJumpButton = 1;    // the "Jump" button held
  static constexpr std::uint8_t kBackOnRoute = 2;   // the driver asked to be put back on the road
  float vertical = 0.0f;
  float horizontal = 0.0f;
  float jump = 0.0f;
  std::uint8_t buttons = 0;
};

// A race as it was driven: the header, every frame's step and time scale (0 while
// the game was paused), and the hands at every physics step (the steps of frame i
// follow those of frame i-1).
struct RaceRecord {
  static constexpr std::uint32_t kVersion = 3;  // 3: each frame's time scale; 2 (scale 1) still reads
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;  // hours of driving
  RaceRecordHeader header;
  std::vector<float> frameDeltas;
  std::vector<float> frameScales;         // the time scale each frame ran at
  std::vector<std::uint32_t> frameSteps;  // physics steps run in each frame
  std::vector<RecordedStep> steps;

  // Empty, with the reason in `error` (one line), unless `path` is a whole record of
  // this version.
  static std::optional<RaceRecord> Load(const std::string& path, std::string& error);
  // The same from the file's bytes; `name` starts the line in `error`.
  static std::optional<RaceRecord> Decode(const std::vector<unsigned char>& bytes, const std::string& name,
                                          std::string& error);
};

// Writes the record of the running race: the header at Open, then the hands after
// the components' physics step (what the car has just read) and the frame's step at
// the end of each frame. Entries are fixed-size writes into a stream buffer given to
// the file at Open, so a frame costs no allocation.
// Whether the race scene running when it was first asked is still the one on: a
// record or telemetry ends with its race, not with a restart or the garage after it.
class RaceSceneWatch {
 public:
  bool StillOn(engine::Runtime& runtime);
  void Reset() { seen_ = false; }

 private:
  engine::Handle<engine::SceneObject> marker_;
  bool seen_ = false;
};

class RaceRecorder : public engine::RuntimeService {
 public:
  ~RaceRecorder() override;
  // False (and nothing recorded, why in Error()) when the file cannot be written.
  bool Open(const std::string& path, const RaceRecordHeader& header);
  const std::string& Error() const { return error_; }
  // Writes the closing entry (frame count and checksum) and puts the record in place;
  // false, with a log line, when a write failed (the target is left as it was).
  bool Close();
  bool Recording() const { return out_.IsOpen(); }
  long Frames() const { return frames_; }
  // The driver put its car back on the road during this step.
  void MarkBackOnRoute() { backOnRoute_ = true; }

  void OnPhysicsStep(float fixedDelta) override;
  void OnEndFrame() override;

 private:
  void Put(const void* bytes, std::size_t size);

  engine::OutputFile out_;
  std::string error_;
  std::vector<char> streamBuffer_;
  std::uint32_t hash_ = 0;
  long frames_ = 0;
  bool backOnRoute_ = false;
  RaceSceneWatch scene_;
};

// Plays a record's hands back through the input axes, one recorded step per physics
// step; the runner asks it for each frame's step. Sits in the persistent scene ahead
// of the race's cars, as the bot it stands in for does.
class RacePlayback : public engine::Component {
 public:
  const RaceRecord* record = nullptr;

  // The step of the next frame; none once the record is played out.
  std::optional<float> NextFrame();
  // The time scale that frame ran at (the game paused: 0).
  float FrameScale() const { return scale_; }
  // The step just played put the car back on the road.
  bool BackOnRoute() const { return backOnRoute_; }
  // A frame ran another number of physics steps than recorded: the race went its own way.
  bool OutOfStep() const { return outOfStep_; }

  void OnPhysicsStep() override;

 private:
  std::size_t frame_ = 0;     // frames handed out so far
  std::size_t step_ = 0;      // the next recorded step
  std::size_t frameEnd_ = 0;  // the first step of the next frame
  std::uint32_t played_ = 0;  // physics steps run in the current frame
  bool backOnRoute_ = false;
  bool outOfStep_ = false;
  float scale_ = 1.0f;
};

// What both headless race runners do around a record: check a replay's physics step,
// open the recorder, and run the race a frame at a time.
namespace race_frames {

// False (reason in `error`) when the record was made with another physics step.
bool SameStep(const RaceRecord* replay, engine::Runtime& runtime, std::string& error);
// False (reason in `error`) when `path` cannot be written; no path, nothing to record.
bool StartRecording(engine::Runtime& runtime, const std::string& path, RaceRecordHeader header, std::string& error);
// One frame: the record's step in a replay, else `step`. False once the record is played
// out or `beforeFrame` (the window's events) says stop.
bool Next(engine::Runtime& runtime, RacePlayback* playback, float step,
          const std::function<bool(engine::Runtime&)>& beforeFrame);

}  // namespace race_frames

}  // namespace content
