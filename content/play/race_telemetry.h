#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "content/play/race_record.h"
#include "content/scenes/own_race_track.h"
#include "engine/core/file_io.h"
#include "engine/core/math.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

namespace game {
class DriftManager;
class LapsManager;
}  // namespace game

namespace content {

// Writes one CSV row per car and physics step of a race (a lap race or the race
// of the game's own cars): where each car is,
// what its driver asks of it, how its tyres slip and how the drift scorer sees
// it. Rows are formatted into a fixed line buffer and go out through a stream
// buffer set up at Open, so a race step costs no allocation.
class RaceTelemetry : public engine::RuntimeService {
 public:
  static constexpr const char* kHeader =
      "time,car,player,lap,distance,x,y,z,speed_kmh,rpm,gear,throttle,brake,steer,handbrake,"
      "fl_forward_slip,fl_side_slip,fr_forward_slip,fr_side_slip,rl_forward_slip,rl_side_slip,"
      "rr_forward_slip,rr_side_slip,drifting,multiplier,drift_points\n";

  ~RaceTelemetry() override;
  // False (and nothing recorded, why in Error()) when the file cannot be written.
  bool Open(const std::string& path);
  const std::string& Error() const { return error_; }
  // Puts the whole file in place; false (a log line) when a write failed on the way.
  bool Close();
  bool Recording() const { return out_.IsOpen(); }
  long Rows() const { return rows_; }

  void OnPhysicsStep(float fixedDelta) override;

 private:
  struct Row {
    float time = 0.0f, distance = 0.0f, speed = 0.0f, rpm = 0.0f;
    float throttle = 0.0f, brake = 0.0f, steer = 0.0f, multiplier = 1.0f;
    float slips[8] = {};  // forward, sideways of FL FR RL RR
    engine::Vec3 position;
    int lap = 0, gear = 0, driftPoints = 0;  // gear 0: the car has no gearbox
    bool player = false, handbrake = false, drifting = false;
  };
  void WriteRow(const Row& row, const std::string& car);
  void ReadSlips(const engine::WheelCollider* const (&wheels)[4], float (&slips)[8]);
  void ReadDrift(Row& row, bool carDrifting) const;
  void Step(engine::Runtime& runtime);
  void OwnRaceStep(engine::Runtime& runtime);
  // The race route's checkpoints with the route length up to each, read once.
  void ReadRoute(const game::LapsManager& laps);
  float LapDistance(int checkpoint, engine::Vec3 position) const;

  static constexpr engine::OutputKind kKind{"a telemetry file", "time,car,player,"};
  engine::OutputFile out_;
  std::vector<char> streamBuffer_;
  std::string error_;
  RaceSceneWatch scene_;
  std::vector<engine::Vec3> route_;
  std::vector<float> routeStart_;
  engine::Handle<game::DriftManager> drift_;
  OwnRaceScene ownRace_;
  engine::WheelHit hit_;
  bool routeRead_ = false;
  bool ownRaceRead_ = false;
  bool failed_ = false;
  long rows_ = 0;
  char line_[512] = {};
};

}  // namespace content
