#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
class Store;
class Text;
}  // namespace engine
namespace game {
class CarLaps;

// Where the player's car was, `time` seconds into a lap.
struct GhostPose {
  float time = 0.0f;
  engine::Vec3 position;
  engine::Quat rotation;
};

// The best lap driven on a track: its time and the car's pose every frame of it.
struct GhostLap {
  static constexpr std::uint32_t kVersion = 1;
  float lapTime = 0.0f;
  std::vector<GhostPose> poses;

  // The pose `time` seconds into the lap, between the two frames around it. `hint` is
  // where the last call found its frame (start at 0 for a new lap), so a lap played
  // forward costs one step per frame.
  GhostPose At(float time, std::size_t& hint) const;
  static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;  // more than the longest kept lap

  // The lap as the bytes of a ghost file, into `into` (its room reused).
  void Encode(std::vector<unsigned char>& into) const;
  // Empty (the reason in `error`, one line starting with `name`) unless `bytes` are a whole ghost lap.
  static std::optional<GhostLap> Decode(const std::vector<unsigned char>& bytes, const std::string& name,
                                        std::string& error);
  // Written whole through the game's one output path, so a crash leaves the old lap.
  bool Save(const std::string& path, std::string& error) const;
  // Empty (the reason in `error`, one line) unless `path` holds a whole ghost lap.
  static std::optional<GhostLap> Load(const std::string& path, std::string& error);
  // The store's name of a track's best lap; "" for a track without a name.
  static std::string RecordName(const std::string& track);
  // Laps an older game kept in a "ghosts" folder beside the store go into the store,
  // once: the folder is read, emptied of what moved and removed.
  static void MoveFolderIntoStore(engine::Store& store);
};

// The player's best lap on this track, driven again as a see-through car with no
// collider, and the laps driven now, timed from the race start or the last crossing of
// the line: a lap faster than the saved one replaces it in the progress store.
// Shown while the setting "GhostCar" says so; the key H switches it.
class GhostCar : public engine::Component {
 public:
  // How far the player's race is.
  struct LapState {
    int lapsDone = 0;
    bool started = true;    // the cars are released
    bool finished = false;  // the player is through
  };
  // The race of the game's own cars sets these: the player's car, and its laps as its
  // route tracker counts them and its HUD releases the cars and ends the race (read by
  // the scene that knows both). A lap race leaves them empty: the registered player
  // vehicle and its lap counter serve.
  engine::Handle<engine::SceneObject> car;
  std::function<LapState()> ownRaceLaps;
  std::string track;  // the track the scene was built for: names its ghost; "" keeps none

  static constexpr int kMaxPosesPerSecond = 60;
  static constexpr float kMaxLapSeconds = 600.0f;  // longer laps are not kept
  float alpha = 0.35f;                             // how much of the ghost shows

  bool Shown() const { return shown_; }
  void SetShown(bool on);  // and stores the choice
  // The saved lap being driven, if any; the ghost's time into it.
  const GhostLap* Best() const { return hasBest_ ? &best_ : nullptr; }
  float GhostTime() const { return ghostTime_; }
  // Whether the ghost car is on the road this frame.
  bool Visible() const;
  engine::SceneObject* Body() const { return body_.Get(); }
  const std::string& RecordName() const { return record_; }

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  bool Attach();
  LapState ReadLaps() const;
  void BuildBody(const engine::SceneObject& car);
  void LapDone(float lapTime);

  engine::Handle<engine::SceneObject> car_;
  engine::Handle<game::CarLaps> laps_;
  engine::Handle<engine::SceneObject> body_;
  GhostLap best_;
  bool hasBest_ = false;
  GhostLap current_;
  std::string record_;                // "" = not kept (a store without a file)
  std::vector<unsigned char> bytes_;  // the best lap as stored, its room reserved
  float lapStart_ = 0.0f;
  float ghostTime_ = 0.0f;
  int lapsSeen_ = 0;
  std::size_t hint_ = 0;
  bool shown_ = true;
  bool started_ = false;
  bool recording_ = true;
};

// The pause menu's GHOST button: switches the race's ghost and shows the setting.
class GhostSwitch : public engine::Component {
 public:
  engine::Handle<engine::Text> label;
  void Toggle();
  void OnEnable() override;

 private:
  void Show(bool on);
};

}  // namespace game
