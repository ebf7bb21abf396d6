/*
 * Turns a race into a byte stream while it runs, and feeds such a stream back through the input
 * axes later. Recording goes Open, then a step entry per physics step and a frame entry at each
 * frame's end, then Close, with a running hash carried through Put. Decode checks the bytes and
 * unpacks them into flat lists, which RacePlayback walks with one cursor for frames and one for
 * steps. The race_frames helpers tie both directions to the runtime's frame loop; there NextFrame
 * has to come before the frame whose steps it lines up.
 */
#include "content/play/race_record.h"

#include <cmath>
#include <cstring>

#include "content/play/race_runner.h"
#include "engine/core/binary_io.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/progression/level_so.h"

namespace content {

// The file: "DRIFTREC", the version, the header, then tagged entries ('S' a step's
// hands, 'F' the end of a frame with its step) and 'E' with the frame count and an
// FNV-1a checksum of every byte before it. Numbers are little-endian.
namespace {

constexpr char kMagic[8] = {'D', 'R', 'I', 'F', 'T', 'R', 'E', 'C'};
constexpr char kStepTag = 'S', kFrameTag = 'F', kEndTag = 'E';
// Longer names are cut to this many bytes on writing, so the two-byte length in front of a text
// can't overflow.
constexpr std::size_t kMaxText = 256;
constexpr std::uint8_t kWaitForAllFlag = 1;  // in the header's race flags
// Made by the web build: its maths library rounds otherwise, so its races are its own.
constexpr std::uint8_t kWebBuildFlag = 2;
#ifdef __EMSCRIPTEN__
constexpr bool kThisBuildIsWeb = true;
#else
constexpr bool kThisBuildIsWeb = false;
#endif
constexpr engine::OutputKind kRecordKind{"a race record", {kMagic, sizeof kMagic}};

}  // namespace

// A recorder destroyed in mid-race still writes its end entry, while the hash, the frame count and
// the stream buffer it needs are alive.
RaceRecorder::~RaceRecorder() { Close(); }

void RaceRecorder::Put(const void* bytes, std::size_t size) {
  // Whatever goes through here counts toward the checksum, so an entry written past Put would make
  // Decode refuse the file.
  hash_ = engine::binary::Hash(hash_, static_cast<const unsigned char*>(bytes), size);
  out_.Write(bytes, size);
}

bool RaceRecorder::Open(const std::string& path, const RaceRecordHeader& h) {
  // A record still running is finished first, since the hash, the frame count and the scene watch
  // below all start afresh.
  Close();
  error_.clear();
  if (!out_.Open(path, kRecordKind, error_)) return false;  // the caller says what becomes of the race
  streamBuffer_.assign(1 << 16, '\0');
  // The C library takes a buffer only before the first read or write on the stream, and uses it
  // until the stream closes. That is why it is a member, set ahead of the first Put.
  std::setvbuf(out_.Stream(), streamBuffer_.data(), _IOFBF, streamBuffer_.size());
  hash_ = engine::binary::kHashStart;
  frames_ = 0;
  backOnRoute_ = false;
  scene_.Reset();
  Put(kMagic, sizeof kMagic);
  engine::binary::Bytes b;
  b.U32(RaceRecord::kVersion).U8(static_cast<std::uint8_t>(h.kind)).I32(h.level);
  Put(b.data, b.size);
  auto text = [this](const std::string& s) {
    const std::size_t n = std::min(s.size(), kMaxText);
    engine::binary::Bytes length;
    // Low byte first: a text cut to 256 bytes gets the length bytes 0 and 1.
    length.U8(static_cast<std::uint8_t>(n & 0xff)).U8(static_cast<std::uint8_t>(n >> 8));
    Put(length.data, length.size);
    Put(s.data(), n);
  };
  text(h.levelName);
  b = {};
  b.I32(h.laps).U64(h.seed).I32(h.aiCars);
  Put(b.data, b.size);
  text(h.difficulty);
  text(h.character);
  b = {};
  b.U8(h.offroadSpawner ? 1 : 0).I32(h.startCash).I32(h.startScores).F32(h.fixedStep);
  b.U8((h.waitForAll ? kWaitForAllFlag : 0) | (kThisBuildIsWeb ? kWebBuildFlag : 0));
  Put(b.data, b.size);
  return !out_.Failed();
}

bool RaceRecorder::Close() {
  if (!out_.IsOpen()) return true;
  engine::binary::Bytes b;
  b.U8(kEndTag).U32(static_cast<std::uint32_t>(frames_));
  Put(b.data, b.size);
  engine::binary::Bytes sum;
  sum.U32(hash_);
  // Written directly and not through Put: the checksum can't cover itself, and Decode likewise
  // hashes up to the frame count and stops there.
  out_.Write(sum.data, sum.size);
  std::string error;
  if (out_.Commit(error)) return true;
  engine::Log::Error("Record: " + error);
  return false;
}

void RaceRecorder::OnPhysicsStep(float) {
  if (!out_.IsOpen()) return;
  const auto& input = engine::Runtime::Current().Service<engine::Input>();
  std::uint8_t buttons = 0;
  if (input.GetButton("Jump")) buttons |= RecordedStep::kJumpButton;
  if (backOnRoute_) buttons |= RecordedStep::kBackOnRoute;
  // The mark belongs to one step. Left set, it would put the car back on the road at each later
  // step of the replay.
  backOnRoute_ = false;
  engine::binary::Bytes b;
  b.U8(kStepTag).F32(input.GetAxis("Vertical")).F32(input.GetAxis("Horizontal")).F32(input.GetAxis("Jump")).U8(buttons);
  Put(b.data, b.size);
}

void RaceRecorder::OnEndFrame() {
  if (!out_.IsOpen()) return;
  engine::Runtime& runtime = engine::Runtime::Current();
  // The race scene is still to load when a lap race opens its recorder, and the watch answers yes
  // until it has seen one, so the early frames are kept.
  if (!scene_.StillOn(runtime)) {
    Close();  // the race is over and left: a restart is another race
    return;
  }
  engine::binary::Bytes b;
  b.U8(kFrameTag).F32(runtime.GetTime().unscaledDeltaTime).F32(runtime.GetTime().frameTimeScale);
  Put(b.data, b.size);
  ++frames_;
}

bool RaceSceneWatch::StillOn(engine::Runtime& runtime) {
  // The handle turns empty when its object is destroyed, which is how the end of the scene shows.
  if (marker_) return true;
  if (seen_) return false;  // the scene it watched has gone
  // The first look with a scene on: that scene is the race's.
  if (runtime.HasActiveScene() && !runtime.ActiveScene().Objects().empty()) {
    marker_ = runtime.ActiveScene().Objects().front().get();
    seen_ = true;
  }
  return true;
}

std::optional<RaceRecord> RaceRecord::Load(const std::string& path, std::string& error) {
  const auto bytes = engine::binary::ReadFileOfKind(path, kMagic, "a race record", kMaxBytes, error);
  if (!bytes) return std::nullopt;
  return Decode(*bytes, engine::OneLine(path), error);
}

std::optional<RaceRecord> RaceRecord::Decode(const std::vector<unsigned char>& file, const std::string& name,
                                             std::string& error) {
  auto refuse = [&](const std::string& why) {
    error = name + " " + why;
    return std::nullopt;
  };
  // Load has matched these bytes already, but Decode can also be handed bytes that never came from
  // a file.
  if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
    return refuse("is not a race record");
  // Every step and frame entry takes bytes of the file: no list can outgrow it.

  engine::binary::Reader r{file, sizeof kMagic};
  const std::uint32_t version = r.U32();
  // A file too short to hold a version falls through to the header check below, which reports it
  // as cut short.
  if (!r.shortRead && version != kVersion && version != 2)
    return refuse("is a race record of version " + std::to_string(version) + "; this game reads versions 2 and " +
                  std::to_string(kVersion));
  RaceRecord record;
  RaceRecordHeader& h = record.header;
  const std::uint8_t kind = r.U8();
  h.kind = static_cast<RaceKind>(kind);
  h.level = r.I32();
  h.levelName = r.Text();
  h.laps = r.I32();
  h.seed = r.U64();
  h.aiCars = r.I32();
  h.difficulty = r.Text();
  h.character = r.Text();
  h.offroadSpawner = r.U8() != 0;
  h.startCash = r.I32();
  h.startScores = r.I32();
  h.fixedStep = r.F32();
  const std::uint8_t flags = r.U8();
  h.waitForAll = (flags & kWaitForAllFlag) != 0;
  if (r.shortRead) return refuse("is cut short (in its header)");
  if (((flags & kWebBuildFlag) != 0) != kThisBuildIsWeb)
    return refuse(std::string("was made by the ") + (kThisBuildIsWeb ? "desktop" : "web") +
                  " build: a record races again only on the kind of build that made it (their maths round differently)");
  // The physics step is tested as "not inside the range", so a NaN, which fails both comparisons,
  // is refused too.
  if (kind > static_cast<std::uint8_t>(RaceKind::OwnRace) || h.level < 0 || !game::LevelSO::LapsInRange(h.laps) ||
      h.aiCars < 0 || h.aiCars > kMaxAICars || !(h.fixedStep > 0.0f && h.fixedStep < 1.0f))
    return refuse("has a damaged header");

  std::uint32_t stepsInFrame = 0;
  auto sane = [](float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; };
  while (true) {
    // Kept before the tag is read, so the message for an unknown tag names the byte where the
    // entry starts.
    const std::size_t entry = r.at;
    const char tag = static_cast<char>(r.U8());
    if (r.shortRead) return refuse("is cut short (it has no end)");
    if (tag == kStepTag) {
      RecordedStep s;
      s.vertical = r.F32();
      s.horizontal = r.F32();
      s.jump = r.F32();
      s.buttons = r.U8();
      // After a short read the values mean nothing, so the range check is skipped and the end of
      // the loop reports the cut.
      if (!r.shortRead && !(sane(s.vertical, 1.0f) && sane(s.horizontal, 1.0f) && sane(s.jump, 1.0f)))
        return refuse("is damaged (an input out of range)");
      record.steps.push_back(s);
      ++stepsInFrame;
    } else if (tag == kFrameTag) {
      const float delta = r.F32();
      // Version 2 frame entries carry no scale. Reading one there would swallow the next entry's
      // first bytes.
      const float scale = version >= 3 ? r.F32() : 1.0f;
      if (!r.shortRead && !(delta >= 0.0f && sane(delta, 1.0f))) return refuse("is damaged (a frame step out of range)");
      if (!r.shortRead && !(scale >= 0.0f && sane(scale, 100.0f))) return refuse("is damaged (a time scale out of range)");
      record.frameDeltas.push_back(delta);
      record.frameScales.push_back(scale);
      // Steps are counted until their frame closes: the entries S S F S F give frameSteps 2 and 1,
      // with three steps in the flat list.
      record.frameSteps.push_back(stepsInFrame);
      stepsInFrame = 0;
    } else if (tag == kEndTag) {
      const std::uint32_t frames = r.U32();
      // Hashed before the sum is read, while the reader stands just behind the frame count, the
      // last byte the recorder hashed.
      const std::uint32_t expected = engine::binary::Hash(engine::binary::kHashStart, file.data(), r.at);
      const std::uint32_t sum = r.U32();
      if (r.shortRead) return refuse("is cut short (in its end)");
      // Steps left over here belong to no frame, so playback could never reach them.
      if (sum != expected || frames != record.frameDeltas.size() || stepsInFrame != 0)
        return refuse("is damaged (its checksum does not match)");
      if (r.at != file.size()) return refuse("has bytes after its end");
      return record;
    } else {
      return refuse("is damaged (unknown entry at byte " + std::to_string(entry) + ")");
    }
    if (r.shortRead) return refuse("is cut short (it has no end)");
  }
}

std::optional<float> RacePlayback::NextFrame() {
  // Each call first judges the frame that has just run, even when no frame is left, so the last
  // one is compared as well. A mismatch is logged once and playback goes on.
  if (!record) return std::nullopt;
  // The frame before ran as many steps as it had recorded, or the race left the record.
  if (frame_ > 0 && played_ != record->frameSteps[frame_ - 1] && !outOfStep_) {
    outOfStep_ = true;
    engine::Log::Error("Replay: frame " + std::to_string(frame_) + " ran " + std::to_string(played_) +
                       " physics steps where the record has " + std::to_string(record->frameSteps[frame_ - 1]) +
                       "; the race no longer follows it");
  }
  if (frame_ >= record->frameDeltas.size()) return std::nullopt;
  // Jumps to the new frame's first step whatever the last frame used. If it had 2 steps recorded
  // and ran 1, the unused one is skipped and the hands don't lag behind from then on.
  step_ = frameEnd_;
  frameEnd_ += record->frameSteps[frame_];
  played_ = 0;
  scale_ = record->frameScales[frame_];
  return record->frameDeltas[frame_++];
}

void RacePlayback::OnPhysicsStep() {
  backOnRoute_ = false;
  ++played_;
  // A step beyond the frame's recorded ones is counted, for NextFrame to notice, but writes no
  // input and takes nothing from the next frame.
  if (!record || step_ >= frameEnd_) return;
  const RecordedStep& s = record->steps[step_++];
  auto& input = GetRuntime().Service<engine::Input>();
  input.SetAxis("Vertical", s.vertical);
  input.SetAxis("Horizontal", s.horizontal);
  input.SetAxis("Jump", s.jump);
  if (s.buttons & RecordedStep::kJumpButton) input.PressButton("Jump");
  else input.ReleaseButton("Jump");
  backOnRoute_ = (s.buttons & RecordedStep::kBackOnRoute) != 0;
}

namespace race_frames {

bool SameStep(const RaceRecord* replay, engine::Runtime& runtime, std::string& error) {
  // Exact equality is meant: the header stores the float itself, and a slightly different step
  // would already drive another race.
  if (!replay || replay->header.fixedStep == runtime.GetTime().fixedDeltaTime) return true;
  error = "the record was made with another physics step";
  return false;
}

bool StartRecording(engine::Runtime& runtime, const std::string& path, RaceRecordHeader header, std::string& error) {
  if (path.empty()) return true;
  // The header is a copy, stamped here with the step this runtime really uses, so callers needn't
  // fill it in.
  header.fixedStep = runtime.GetTime().fixedDeltaTime;
  auto& recorder = runtime.Service<RaceRecorder>();
  if (recorder.Open(path, header)) return true;
  error = "no race without its record: " + recorder.Error();
  return false;
}

bool Next(engine::Runtime& runtime, RacePlayback* playback, float step,
          const std::function<bool(engine::Runtime&)>& beforeFrame) {
  // NextFrame comes first, so a record that is played out ends the loop without asking beforeFrame
  // again.
  const std::optional<float> delta = playback ? playback->NextFrame() : std::optional<float>(step);
  if (!delta || (beforeFrame && !beforeFrame(runtime))) return false;
  // A pause in the record pauses the replay for as long (its menu is not clicked again).
  if (playback) runtime.GetTime().timeScale = playback->FrameScale();
  runtime.Frame(*delta);
  return true;
}

}  // namespace race_frames

}  // namespace content
