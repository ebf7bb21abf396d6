/*
 * Records the player's laps as timed poses, keeps the fastest and replays it as a see-through copy
 * of the car. GhostLap holds one lap, finds the pose for a moment and turns itself into
 * checksummed bytes and back. GhostCar loads the track's best lap on its first frame, then each
 * frame attaches to the player's car if needed, closes finished laps, records the running one and
 * places the ghost. GhostSwitch changes the same stored on/off setting from a button.
 */
#include "game/race/ghost_car.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/binary_io.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace game {

// The file: "DRIFTGHO", the version, the lap time, the pose count, each pose (time,
// position, rotation: eight floats), and an FNV-1a checksum of every byte before it.
namespace {

constexpr char kMagic[8] = {'D', 'R', 'I', 'F', 'T', 'G', 'H', 'O'};
// Eight floats of four bytes each.
constexpr std::size_t kPoseBytes = 32;
constexpr std::size_t kMaxPoses = static_cast<std::size_t>(GhostCar::kMaxPosesPerSecond * GhostCar::kMaxLapSeconds);
// kMagic has no terminating zero, so its length must be given.
constexpr engine::OutputKind kGhostKind{"a ghost lap", {kMagic, sizeof kMagic}};

// A track's name as a file name: letters and digits, the rest one underscore.
std::string FileNameOf(const std::string& track) {
  std::string out;
  for (unsigned char c : track) {
    // "Night City - 2" becomes "night_city_2": a run of other characters adds one underscore, and
    // none at the start or end. The loop variable is unsigned because isalnum() is undefined for
    // negative values.
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

}  // namespace

// The hint is the caller's index of the last pose used. Time that moves forward walks on from it
// instead of searching the whole lap; time that went back, or a hint past the end, starts again at
// pose 0.
GhostPose GhostLap::At(float time, std::size_t& hint) const {
  if (poses.empty()) return {};
  if (hint >= poses.size() || poses[hint].time > time) hint = 0;
  while (hint + 1 < poses.size() && poses[hint + 1].time <= time) ++hint;
  const GhostPose& a = poses[hint];
  // Before the first pose and after the last one the lap holds still on that pose.
  if (hint + 1 >= poses.size() || time <= a.time) return a;
  const GhostPose& b = poses[hint + 1];
  // Between poses at 2.0 s and 2.1 s, a time of 2.025 s gives f = 0.25. The lower bound keeps the
  // division finite.
  const float f = (time - a.time) / std::max(1e-6f, b.time - a.time);
  return {time, engine::Lerp(a.position, b.position, f), engine::Slerp(a.rotation, b.rotation, f)};
}

void GhostLap::Encode(std::vector<unsigned char>& into) const {
  // Magic, twelve bytes of version, lap time and count, the poses, and four of checksum: two poses
  // make 8 + 12 + 64 + 4 = 88 bytes. put() does not grow the buffer, so this sum must change along
  // with the format.
  into.resize(sizeof kMagic + 12 + poses.size() * kPoseBytes + 4);
  std::size_t at = 0;
  auto put = [&](const void* bytes, std::size_t size) {
    std::memcpy(into.data() + at, bytes, size);
    at += size;
  };
  put(kMagic, sizeof kMagic);
  engine::binary::Bytes head;
  head.U32(kVersion).F32(lapTime).U32(static_cast<std::uint32_t>(poses.size()));
  put(head.data, head.size);
  for (const GhostPose& p : poses) {
    engine::binary::Bytes b;
    b.F32(p.time).F32(p.position.x).F32(p.position.y).F32(p.position.z);
    b.F32(p.rotation.x).F32(p.rotation.y).F32(p.rotation.z).F32(p.rotation.w);
    put(b.data, b.size);
  }
  engine::binary::Bytes sum;
  // At this point `at` is the end of the last pose, so the sum covers everything but itself.
  sum.U32(engine::binary::Hash(engine::binary::kHashStart, into.data(), at));
  put(sum.data, sum.size);
}

bool GhostLap::Save(const std::string& path, std::string& error) const {
  std::vector<unsigned char> bytes;
  Encode(bytes);
  return engine::OutputFile::WriteWhole(path, kGhostKind, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                        error);
}

std::optional<GhostLap> GhostLap::Load(const std::string& path, std::string& error) {
  const auto bytes = engine::binary::ReadFileOfKind(path, kMagic, "a ghost lap", kMaxBytes, error);
  if (!bytes) return std::nullopt;
  return Decode(*bytes, engine::OneLine(path), error);
}

std::optional<GhostLap> GhostLap::Decode(const std::vector<unsigned char>& file, const std::string& name,
                                         std::string& error) {
  auto refuse = [&](const std::string& why) {
    error = name + " " + why;
    return std::nullopt;
  };
  // Tested here as well as in Load(), because lap records from the store reach Decode() directly.
  if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return refuse("is not a ghost lap");
  engine::binary::Reader r{file, sizeof kMagic};
  const std::uint32_t version = r.U32();
  GhostLap lap;
  lap.lapTime = r.F32();
  const std::uint32_t count = r.U32();
  // Comes before the values are judged, as a short read leaves them without meaning.
  if (r.shortRead) return refuse("is cut short");
  if (version != kVersion) return refuse("is a ghost lap of version " + std::to_string(version));
  // The count is bounded before the list is resized, so a damaged one cannot ask for a huge
  // allocation. Fewer than two poses make no movement to replay.
  if (count < 2 || count > kMaxPoses || !std::isfinite(lap.lapTime) || lap.lapTime <= 0.0f)
    return refuse("is damaged (its lap)");
  // The exact size is settled here, so the pose loop and the checksum read cannot run past the
  // end.
  if (file.size() != r.at + count * kPoseBytes + 4) return refuse("is cut short or too long");
  lap.poses.resize(count);
  float last = 0.0f;
  for (GhostPose& p : lap.poses) {
    p.time = r.F32();
    // A braced list is evaluated left to right, so the components are read in file order.
    p.position = {r.F32(), r.F32(), r.F32()};
    p.rotation = {r.F32(), r.F32(), r.F32(), r.F32()};
    const bool finite = std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z) &&
                        std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z) &&
                        std::isfinite(p.rotation.w);
    // Written as a negated >= so that a NaN time is refused too. With `last` starting at 0,
    // negative times fail as well; equal neighbours pass.
    if (!finite || !(p.time >= last) || p.time > lap.lapTime) return refuse("is damaged (a pose)");
    last = p.time;
  }
  // Hashed before the stored sum is read, since that read moves r.at past the poses.
  const std::uint32_t expected = engine::binary::Hash(engine::binary::kHashStart, file.data(), r.at);
  if (r.U32() != expected) return refuse("is damaged (its checksum does not match)");
  return lap;
}

// An empty result means the track has no usable name, and its laps are then not stored.
std::string GhostLap::RecordName(const std::string& track) {
  const std::string name = FileNameOf(track);
  return name.empty() ? "" : "ghost:" + name;
}

// Brings ghost files from the folder beside the store into the store, once. A file that cannot be
// decoded is logged and stays on disk.
void GhostLap::MoveFolderIntoStore(engine::Store& store) {
  if (!store.IsPersistent() || store.Path().empty() || game::progress::Get(game::keys::GhostFolderRead) != 0) return;
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(store.Path()).parent_path() / "ghosts";
  std::error_code ec;
  // symlink_status() does not follow links, so a link in the folder's place is left alone.
  if (fs::is_directory(fs::symlink_status(folder, ec))) {
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const fs::path file = entry.path();
      if (file.extension() != ".ghost" || !entry.is_regular_file(ec)) continue;
      std::string error;
      auto lap = Load(file.string(), error);
      if (!lap) {
        engine::Log::Error("Ghost: " + error + "; left where it is");
        continue;
      }
      std::vector<unsigned char> bytes;
      lap->Encode(bytes);
      store.PutRecordUnlessBetter("ghost:" + file.stem().string(), {static_cast<int>(kVersion), lap->lapTime, std::move(bytes)});
      // Asked again after the put: the file is deleted only while the store still reports itself
      // persistent.
      if (store.IsPersistent()) fs::remove(file, ec);
    }
    fs::remove(folder, ec);  // only when empty
  }
  // Set even when some files were refused, so they are not read and logged again at every race.
  if (store.IsPersistent()) game::progress::Set(game::keys::GhostFolderRead, 1);
}

void GhostCar::OnFirstFrame() {
  shown_ = game::progress::Get(game::keys::GhostCar) != 0;
  // Both laps' room up front: a lap done swaps the two, so racing allocates nothing.
  current_.poses.reserve(kMaxPoses);
  best_.poses.reserve(kMaxPoses);
  // In the progress store; a store without a file keeps no ghosts.
  engine::Store& store = GetRuntime().GetStore();
  // Without a record name the best lap still serves as the ghost, but LapDone() keeps it in memory
  // only.
  if (!store.IsPersistent()) return;
  GhostLap::MoveFolderIntoStore(store);
  record_ = GhostLap::RecordName(track);
  if (record_.empty()) return;
  bytes_.reserve(GhostLap::kMaxBytes);
  std::string error;
  auto stored = store.GetRecord(record_, error);
  if (!stored) {
    if (!error.empty()) engine::Log::Error("Ghost: " + error + "; racing without a ghost until a lap replaces it");
    return;
  }
  auto saved = stored->version == static_cast<int>(GhostLap::kVersion)
                   ? GhostLap::Decode(stored->bytes, "\"" + record_ + "\" in " + engine::OneLine(store.Path()), error)
                   : std::nullopt;
  if (!saved) {
    // An empty error means Decode() was not run because the version differs; that record is kept.
    // One that failed to decode is deleted.
    if (error.empty()) error = "\"" + record_ + "\" is a ghost lap of version " + std::to_string(stored->version);
    else store.DeleteRecord(record_);  // damaged: the next lap takes its place
    engine::Log::Error("Ghost: " + error + "; racing without a ghost until a lap replaces it");
    return;
  }
  best_.lapTime = saved->lapTime;
  // Copied, not moved, to keep the room reserved above. OnFrame() records up to capacity(), and
  // LapDone() swaps the lists, so a moved-in lap of 600 poses could cut a later recording off at
  // about 600.
  best_.poses.assign(saved->poses.begin(), saved->poses.end());
  hasBest_ = true;
}

// Called every frame until the car, its lap source and the ghost's body are all there; until then
// OnFrame() does nothing else.
bool GhostCar::Attach() {
  if (car_ && body_ && (ownRaceLaps || laps_)) return true;
  if (ownRaceLaps) {
    car_ = car;
  } else {
    vehicle_kit::CarController* player = vehicle_kit::PlayerRegistry::Get().PlayerVehicle();
    auto* laps = player ? player->GetSceneObject().GetComponent<game::CarLaps>() : nullptr;
    if (!laps) return false;
    car_ = player->GetSceneObject();
    laps_ = *laps;
  }
  if (!car_) return false;
  // Laps completed before attaching count as seen, so they do not end a lap here.
  lapsSeen_ = ReadLaps().lapsDone;
  BuildBody(*car_);
  return true;
}

GhostCar::LapState GhostCar::ReadLaps() const {
  if (ownRaceLaps) return ownRaceLaps();
  LapState state;
  const game::LapsManager* manager = game::LapsManager::instance.Get();
  state.started = !GetRuntime().Service<vehicle_kit::StartGate>().held;
  state.lapsDone = laps_ ? laps_->currentLap : 0;
  state.finished = manager && manager->finished;
  return state;
}

// A copy of every mesh on the player's car, where it sits on the car, in see-through
// paint; no collider, no shadow.
void GhostCar::BuildBody(const engine::SceneObject& car) {
  engine::SceneObject& ghost = GetRuntime().CreateObject("Ghost Car");
  const engine::Transform& root = car.GetTransform();
  // Parts are stored relative to the car's root, so moving the ghost's root alone moves the whole
  // body.
  const engine::Quat toLocal = root.Rotation().Inverse();
  std::vector<std::pair<const engine::Material*, std::shared_ptr<engine::Material>>> paints;
  for (engine::MeshRenderer* r : car.GetComponentsInChildren<engine::MeshRenderer>()) {
    if (!r->mesh || !r->visible) continue;
    engine::SceneObject& part = GetRuntime().CreateObject(r->GetSceneObject().Name(), &ghost.GetTransform());
    const engine::Transform& t = r->GetTransform();
    part.GetTransform().SetLocalPosition(root.InverseTransformPoint(t.Position()));
    part.GetTransform().SetLocalRotation(toLocal * t.Rotation());
    // The parts hang directly under the ghost, so each takes the full scale it had gathered from
    // its parents on the car.
    part.GetTransform().SetLocalScale(t.LossyScale());
    auto& copy = part.AddComponent<engine::MeshRenderer>();
    copy.mesh = r->mesh;
    copy.castShadows = false;
    const engine::Material* source = r->material.get();
    // One ghost paint per source material: meshes that share a paint on the car share the copy,
    // and the car's own material is never made transparent.
    auto found = std::find_if(paints.begin(), paints.end(), [source](const auto& p) { return p.first == source; });
    if (found == paints.end()) {
      auto paint = engine::Material::Create("Ghost");
      paint->color = source ? source->color : engine::Color::White();
      paint->color.a = alpha;
      paints.emplace_back(source, paint);
      found = paints.end() - 1;
    }
    copy.material = found->second;
  }
  ghost.SetActive(false);
  body_ = ghost;
}

void GhostCar::SetShown(bool on) {
  shown_ = on;
  game::progress::Set(game::keys::GhostCar, on ? 1 : 0);
}

bool GhostCar::Visible() const {
  const engine::SceneObject* body = body_.Get();
  return body && body->ActiveSelf();
}

void GhostCar::LapDone(float lapTime) {
  // Recording is off when the pose list filled up during the lap, so a lap recorded in part never
  // becomes the ghost. The minimum of two poses matches what Decode() accepts.
  if (!recording_ || current_.poses.size() < 2) return;
  // An equal time keeps the older lap.
  if (hasBest_ && best_.lapTime <= lapTime) return;
  // Afterwards current_ holds the former best lap's poses; OnFrame() clears them before recording
  // goes on.
  std::swap(best_.poses, current_.poses);
  best_.lapTime = lapTime;
  hasBest_ = true;
  if (record_.empty()) return;
  // Unless another copy of the game stored a faster lap meanwhile.
  best_.Encode(bytes_);
  GetRuntime().GetStore().PutRecordUnlessBetter(record_, {static_cast<int>(GhostLap::kVersion), lapTime, bytes_});
}

void GhostCar::OnFrame() {
  if (!Attach()) return;
  const float now = GetRuntime().GetTime().time;
  if (GetRuntime().Service<engine::Input>().GetKeyDown(engine::KeyCode::H)) SetShown(!shown_);
  const LapState laps = ReadLaps();
  // The first lap runs from the race's start: the lamps going out, or the green light.
  if (!started_ && laps.started) {
    started_ = true;
    const game::LapsManager* manager = ownRaceLaps ? nullptr : game::LapsManager::instance.Get();
    // The manager's own start time is used because this frame may come later than the start
    // itself.
    lapStart_ = manager ? manager->startTime : now;
  }
  if (laps.lapsDone > lapsSeen_) {
    // The finished lap is handed over before its start time and poses are reset. A lap begun at 3
    // s and seen done at 75 s counts as 72 s.
    LapDone(now - lapStart_);
    lapsSeen_ = laps.lapsDone;
    lapStart_ = now;
    current_.poses.clear();
    hint_ = 0;
    // Turns recording back on after a lap that ran out of room.
    recording_ = true;
  }
  const bool racing = started_ && !laps.finished;
  ghostTime_ = started_ ? now - lapStart_ : 0.0f;

  // This lap, at most kMaxPosesPerSecond poses a second, whatever the frame rate.
  const engine::Transform& t = car_->GetTransform();
  if (racing && recording_ &&
      (current_.poses.empty() || ghostTime_ - current_.poses.back().time >= 1.0f / kMaxPosesPerSecond - 1e-4f)) {
    // The list is never grown while racing; a lap too long for the reserved room stops recording,
    // and LapDone() then ignores it.
    if (current_.poses.size() < current_.poses.capacity()) current_.poses.push_back({ghostTime_, t.Position(), t.Rotation()});
    else recording_ = false;
  }

  // Waits on its first pose for the green light, then drives its lap.
  const bool visible = shown_ && !laps.finished && hasBest_ && ghostTime_ <= best_.lapTime;
  engine::SceneObject& body = *body_;
  // Once the running lap outlasts the best one the ghost disappears: against a best of 72 s it is
  // hidden at 72.1 s and returns when the next lap restarts the clock.
  if (body.ActiveSelf() != visible) body.SetActive(visible);
  if (!visible) return;
  const GhostPose pose = best_.At(ghostTime_, hint_);
  body.GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
}

void GhostSwitch::Show(bool on) {
  if (label) label->text = on ? "GHOST: ON" : "GHOST: OFF";
}

// Read afresh each time the switch appears, since the H key in a race changes the same setting.
void GhostSwitch::OnEnable() { Show(game::progress::Get(game::keys::GhostCar) != 0); }

// Flips the stored setting, not the label. SetShown() stores the new value itself, so only the
// branch without a ghost has to write it.
void GhostSwitch::Toggle() {
  const bool on = game::progress::Get(game::keys::GhostCar) == 0;
  // The race's ghost, looked up at the tap; without one the setting still holds for the next race.
  if (auto* ghost = GetRuntime().FindObjectOfType<GhostCar>()) ghost->SetShown(on);
  else game::progress::Set(game::keys::GhostCar, on ? 1 : 0);
  Show(on);
}

}  // namespace game
