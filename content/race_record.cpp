/*
 * Saves a race as a stream of driver inputs and frame times, and feeds such a stream back to
 * repeat it. RaceRecorder writes the header in Open, an entry for each physics step and frame, and
 * the checksum in Close. RaceRecord::Load checks the whole file before it returns a record, and
 * RacePlayback then hands out a frame time through NextFrame and sets the inputs in each step of
 * that frame. Writer and reader list the same fields in the same order, so a change to one needs
 * the same change in the other and a new version number.
 */
#include "content/race_record.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace content {

// The file: "DRIFTREC", the version, the header, then tagged entries ('S' a step's
// hands, 'F' the end of a frame with its step) and 'E' with the frame count and an
// FNV-1a checksum of every byte before it. Numbers are little-endian.
namespace {

constexpr char kMagic[8] = {'D', 'R', 'I', 'F', 'T', 'R', 'E', 'C'};
constexpr char kStepTag = 'S', kFrameTag = 'F', kEndTag = 'E';
constexpr std::uint32_t kHashStart = 2166136261u;
constexpr std::size_t kMaxText = 256;

// The running value goes in and comes out, so hashing a file piece by piece, as Put does, gives
// the same result as the single pass in Load.
std::uint32_t Hash(std::uint32_t h, const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

// Little-endian bytes into a small fixed buffer, so writing never allocates.
struct Bytes {
  // A batch must fit in these 32 bytes. The largest one here takes 16 (laps, seed and AI cars),
  // and a step entry takes 14.
  unsigned char data[32];
  std::size_t size = 0;
  Bytes& U8(std::uint8_t v) {
    data[size++] = v;
    return *this;
  }
  Bytes& U32(std::uint32_t v) {
    // The lowest byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03
    // 02 01.
    for (int i = 0; i < 4; ++i) data[size++] = static_cast<unsigned char>(v >> (8 * i));
    return *this;
  }
  Bytes& U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) data[size++] = static_cast<unsigned char>(v >> (8 * i));
    return *this;
  }
  Bytes& I32(int v) { return U32(static_cast<std::uint32_t>(v)); }
  Bytes& F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return U32(bits);
  }
};

// Reads what Bytes wrote; any read past the end marks the whole read short.
struct Reader {
  const std::vector<unsigned char>& file;
  std::size_t at = 0;
  bool shortRead = false;
  // Once set, shortRead stays set, and a read that does not fit returns zero without moving on.
  // Callers can therefore read a run of fields and test the flag once at the end.
  bool Has(std::size_t n) {
    if (at + n <= file.size()) return true;
    shortRead = true;
    return false;
  }
  std::uint8_t U8() { return Has(1) ? file[at++] : 0; }
  std::uint32_t U32() {
    if (!Has(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(file[at++]) << (8 * i);
    return v;
  }
  std::uint64_t U64() {
    // The low half is read in its own statement because the order of two reads within one
    // expression would not be fixed.
    const std::uint64_t lo = U32();
    return lo | static_cast<std::uint64_t>(U32()) << 32;
  }
  int I32() { return static_cast<int>(U32()); }
  float F32() {
    const std::uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  std::string Text() {
    const std::size_t n = U8() | static_cast<std::size_t>(U8()) << 8;
    if (!Has(n)) return {};
    std::string s(reinterpret_cast<const char*>(file.data() + at), n);
    at += n;
    return s;
  }
};

}  // namespace

// Closing here, before the members are destroyed, matters because the stream still uses
// streamBuffer_ until fclose.
RaceRecorder::~RaceRecorder() { Close(); }

// Everything the checksum covers must pass through here. A failed write is only remembered, so
// callers need not test each call; Open and Close report it.
void RaceRecorder::Put(const void* bytes, std::size_t size) {
  hash_ = Hash(hash_, static_cast<const unsigned char*>(bytes), size);
  if (std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
}

bool RaceRecorder::Open(const std::string& path, const RaceRecordHeader& h) {
  // A record still being written is finished first, with its own end and checksum, before the
  // state below is reset for the new one.
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    engine::Log::Error("Record: cannot write " + path);
    return false;
  }
  streamBuffer_.assign(1 << 16, '\0');
  // The buffer has to be set before the first write to the stream.
  std::setvbuf(file_, streamBuffer_.data(), _IOFBF, streamBuffer_.size());
  hash_ = kHashStart;
  frames_ = 0;
  failed_ = false;
  backOnRoute_ = false;
  Put(kMagic, sizeof kMagic);
  Bytes b;
  b.U32(RaceRecord::kVersion).U8(static_cast<std::uint8_t>(h.kind)).I32(h.level);
  Put(b.data, b.size);
  auto text = [this](const std::string& s) {
    // Longer texts are cut to 256 bytes. The length goes out in two bytes, low one first, so 256
    // is written as 0 and then 1.
    const std::size_t n = std::min(s.size(), kMaxText);
    Bytes length;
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
  Put(b.data, b.size);
  return !failed_;
}

bool RaceRecorder::Close() {
  // Closing again does nothing more and repeats the earlier outcome.
  if (!file_) return !failed_;
  Bytes b;
  b.U8(kEndTag).U32(static_cast<std::uint32_t>(frames_));
  Put(b.data, b.size);
  Bytes sum;
  sum.U32(hash_);
  // The checksum is written directly, not through Put, since it covers the bytes before it and not
  // itself.
  if (std::fwrite(sum.data, 1, sum.size, file_) != sum.size) failed_ = true;
  // The call to fclose stands first so that it runs even after an earlier failure. It also writes
  // out what is still buffered, so a full disk may show up only here.
  failed_ = std::fclose(file_) != 0 || failed_;
  file_ = nullptr;
  if (failed_) engine::Log::Error("Record: a write failed; the record is incomplete");
  return !failed_;
}

void RaceRecorder::OnPhysicsStep(float) {
  if (!file_) return;
  const auto& input = engine::Runtime::Current().Service<engine::Input>();
  std::uint8_t buttons = 0;
  if (input.GetButton("Jump")) buttons |= RecordedStep::kJumpButton;
  if (backOnRoute_) buttons |= RecordedStep::kBackOnRoute;
  // The request is cleared once read, so it lands in one step only and playback repeats it once.
  backOnRoute_ = false;
  Bytes b;
  b.U8(kStepTag).F32(input.GetAxis("Vertical")).F32(input.GetAxis("Horizontal")).F32(input.GetAxis("Jump")).U8(buttons);
  Put(b.data, b.size);
}

void RaceRecorder::OnEndFrame() {
  if (!file_) return;
  Bytes b;
  // A frame's entry follows its steps: S S F is a frame with two steps, and an F directly after
  // another F is a frame with none.
  b.U8(kFrameTag).F32(engine::Runtime::Current().GetTime().unscaledDeltaTime);
  Put(b.data, b.size);
  ++frames_;
}

std::optional<RaceRecord> RaceRecord::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the record " + path;
    return std::nullopt;
  }
  const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto refuse = [&](const std::string& why) {
    error = path + " " + why;
    return std::nullopt;
  };
  if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
    return refuse("is not a race record");
  Reader r{file, sizeof kMagic};
  const std::uint32_t version = r.U32();
  // The version is judged before the other fields because their layout depends on it. A file that
  // ends inside the version number is left to the check for a short header.
  if (!r.shortRead && version != kVersion)
    return refuse("is a race record of version " + std::to_string(version) + "; this game reads version " +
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
  if (r.shortRead) return refuse("is cut short (in its header)");
  // The raw kind is compared here, since the cast above accepts any byte. The step length is
  // tested as "not inside the range", which also refuses NaN, as every comparison with NaN is
  // false.
  if (kind > static_cast<std::uint8_t>(RaceKind::OwnCars) || h.level < 0 || h.laps < 1 || h.laps > 6 ||
      h.aiCars < 0 || h.aiCars > 63 || !(h.fixedStep > 0.0f && h.fixedStep < 1.0f))
    return refuse("has a damaged header");

  std::uint32_t stepsInFrame = 0;
  auto sane = [](float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; };
  while (true) {
    const std::size_t entry = r.at;
    const char tag = static_cast<char>(r.U8());
    if (r.shortRead) return refuse("is cut short (it has no end)");
    if (tag == kStepTag) {
      RecordedStep s;
      s.vertical = r.F32();
      s.horizontal = r.F32();
      s.jump = r.F32();
      s.buttons = r.U8();
      // With the entry cut off, the range test is skipped and the check at the end of the loop
      // gives the reason instead.
      if (!r.shortRead && !(sane(s.vertical, 1.0f) && sane(s.horizontal, 1.0f) && sane(s.jump, 1.0f)))
        return refuse("is damaged (an input out of range)");
      record.steps.push_back(s);
      ++stepsInFrame;
    } else if (tag == kFrameTag) {
      const float delta = r.F32();
      if (!r.shortRead && !(delta >= 0.0f && sane(delta, 1.0f))) return refuse("is damaged (a frame step out of range)");
      record.frameDeltas.push_back(delta);
      record.frameSteps.push_back(stepsInFrame);
      stepsInFrame = 0;
    } else if (tag == kEndTag) {
      const std::uint32_t frames = r.U32();
      // This has to stand between the two reads: r.at is now just past the frame count, where the
      // writer took its hash.
      const std::uint32_t expected = Hash(kHashStart, file.data(), r.at);
      const std::uint32_t sum = r.U32();
      if (r.shortRead) return refuse("is cut short (in its end)");
      // Steps left over after the last frame entry belong to no frame and are refused. In a loaded
      // record the frameSteps therefore add up to the number of steps, which playback relies on
      // when it indexes them.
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
  if (!record) return std::nullopt;
  // The frame before ran as many steps as it had recorded, or the race left the record.
  if (frame_ > 0 && played_ != record->frameSteps[frame_ - 1] && !outOfStep_) {
    outOfStep_ = true;
    engine::Log::Error("Replay: frame " + std::to_string(frame_) + " ran " + std::to_string(played_) +
                       " physics steps where the record has " + std::to_string(record->frameSteps[frame_ - 1]) +
                       "; the race no longer follows it");
  }
  if (frame_ >= record->frameDeltas.size()) return std::nullopt;
  // Starting at the recorded boundary realigns the inputs even if the last frame ran too few
  // steps. Step counts 2, 0, 1 give the ranges 0 to 2, 2 to 2 and 2 to 3, the end excluded.
  step_ = frameEnd_;
  frameEnd_ += record->frameSteps[frame_];
  played_ = 0;
  return record->frameDeltas[frame_++];
}

void RacePlayback::OnPhysicsStep() {
  backOnRoute_ = false;
  // The step is counted before the early return, so steps beyond the recorded ones still show up
  // in NextFrame's comparison. Such extra steps set no inputs.
  ++played_;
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

}  // namespace content
