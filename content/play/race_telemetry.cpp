/*
 * Writes a CSV row for each racing car at each physics step. Open puts the header in and forgets
 * the race before; OnPhysicsStep then hands each step to Step, as long as the scene is still the
 * one being recorded. Step takes the lap race path when a LapsManager exists and the own race path
 * otherwise, and both fill a Row that WriteRow formats. Close adds one last set of rows and
 * commits the file, so its answer says whether the telemetry is whole.
 */
#include "content/play/race_telemetry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/scene_object.h"
#include "game/drift/drift_manager.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "game/race/track_manager.h"
#include "game/vehicles/car_engine.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_registry.h"

namespace content {

// Close's answer is dropped here, so a failure at this point shows only in the log.
RaceTelemetry::~RaceTelemetry() { Close(); }

bool RaceTelemetry::Open(const std::string& path) {
  Close();
  std::string error;
  if (!out_.Open(path, kKind, error)) {
    error_ = error;  // the caller says what becomes of the race
    return false;
  }
  // Our own buffer, so the stream never allocates one on the first row.
  streamBuffer_.assign(1 << 16, '\0');
  // setvbuf has to come before the first write, hence before the header. The stream keeps using
  // this memory, so streamBuffer_ must not be resized while the file is open.
  std::setvbuf(out_.Stream(), streamBuffer_.data(), _IOFBF, streamBuffer_.size());
  failed_ = false;
  out_.Write(kHeader, std::strlen(kHeader));
  rows_ = 0;
  // The cached route and cars belong to the race before; clearing the flags makes the next step
  // look them up again.
  routeRead_ = false;
  scene_.Reset();
  ownRaceRead_ = false;
  return true;
}

// With nothing open this is a success, which lets Open and the destructor call it freely. The last
// rows come from Step directly, since OnPhysicsStep could call back into Close.
bool RaceTelemetry::Close() {
  if (!out_.IsOpen()) return true;
  // The race as it ended: a car that finished on the last step shows its finished lap.
  if (engine::Runtime::HasCurrent() && scene_.StillOn(engine::Runtime::Current())) Step(engine::Runtime::Current());
  std::string error;
  if (!out_.Commit(error)) {
    engine::Log::Error("Telemetry: " + error);
    return false;
  }
  if (failed_) engine::Log::Error("Telemetry: a row did not fit its line; the file lacks it");
  return !failed_;
}

// routeStart_[i] is the distance from the first point to point i: four corners of a square with
// 100 m sides give 0, 100, 200, 300.
void RaceTelemetry::ReadRoute(const game::LapsManager& laps) {
  route_.clear();
  routeStart_.clear();
  for (const auto& point : laps.waypoints)
    if (const engine::Transform* t = point.Get()) route_.push_back(t->Position());
  float along = 0.0f;
  for (size_t i = 0; i < route_.size(); ++i) {
    routeStart_.push_back(along);
    along += engine::Distance(route_[i], route_[(i + 1) % route_.size()]);
  }
  routeRead_ = true;
}

// From the start checkpoint: the route up to the car's last checkpoint, then how
// far along the next leg the car stands.
float RaceTelemetry::LapDistance(int checkpoint, engine::Vec3 position) const {
  if (route_.size() < 2) return 0.0f;
  const size_t i = static_cast<size_t>(std::clamp(checkpoint, 0, static_cast<int>(route_.size()) - 1));
  const engine::Vec3 from = route_[i];
  const engine::Vec3 leg = route_[(i + 1) % route_.size()] - from;
  const float length = leg.Length();
  // Two points on the same spot have no direction to measure along, and the division below would
  // be by zero.
  if (length < 1e-4f) return routeStart_[i];
  // Projects the car onto the leg, so sideways offset does not count. With a leg of 50 starting at
  // 200, a car 30 along reads 230; one behind the checkpoint stays at 200 and one past the end at
  // 250.
  return routeStart_[i] + std::clamp(engine::Dot(position - from, leg) / length, 0.0f, length);
}

void RaceTelemetry::WriteRow(const Row& r, const std::string& car) {
  // rpm and gear only for cars with a gearbox: empty fields otherwise.
  char engineFields[32] = ",";
  if (r.gear > 0) std::snprintf(engineFields, sizeof engineFields, "%.0f,%d", r.rpm, r.gear);
  const int n = std::snprintf(
      line_, sizeof line_,
      "%.4f,%s,%d,%d,%.2f,%.2f,%.2f,%.2f,%.2f,%s,%.3f,%.3f,%.3f,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%.0f,%d\n",
      r.time, car.c_str(), r.player ? 1 : 0, r.lap, r.distance, r.position.x, r.position.y, r.position.z, r.speed,
      engineFields, r.throttle, r.brake, r.steer, r.handbrake ? 1 : 0, r.slips[0], r.slips[1], r.slips[2], r.slips[3],
      r.slips[4], r.slips[5], r.slips[6], r.slips[7], r.drifting ? 1 : 0, r.multiplier, r.driftPoints);
  // snprintf returns the length the whole row needed, so a value at or above the buffer size means
  // it was cut. Such a row is left out, and failed_ makes Close answer false.
  if (n <= 0 || n >= static_cast<int>(sizeof line_)) failed_ = true;
  else out_.Write(line_, static_cast<size_t>(n));
  ++rows_;
}

void RaceTelemetry::ReadSlips(const engine::WheelCollider* const (&wheels)[4], float (&slips)[8]) {
  for (int w = 0; w < 4; ++w) {
    // The callers reuse one Row for all cars, so a missing or airborne wheel must be zeroed or it
    // would show the previous car's slip. Wheel 2 fills slots 4 (forward) and 5 (sideways).
    slips[2 * w] = slips[2 * w + 1] = 0.0f;
    if (wheels[w] && wheels[w]->GetGroundHit(hit_)) {
      slips[2 * w] = hit_.forwardSlip;
      slips[2 * w + 1] = hit_.sidewaysSlip;
    }
  }
}

// The drift scorer follows the player's car only.
void RaceTelemetry::ReadDrift(Row& row, bool carDrifting) const {
  const game::DriftManager* drift = drift_.Get();
  const bool scored = row.player && drift;
  row.drifting = scored ? drift->isDrifting : carDrifting;
  row.multiplier = scored ? drift->driftFactor : 1.0f;
  row.driftPoints = scored ? static_cast<int>(drift->totalDriftScore) : 0;
}

void RaceTelemetry::OnPhysicsStep(float) {
  if (!out_.IsOpen()) return;
  engine::Runtime& runtime = engine::Runtime::Current();
  // Close makes the same test, so no row of the scene that replaced the race gets in.
  if (!scene_.StillOn(runtime)) {
    Close();  // the race is over and left: a restart is another race
    return;
  }
  Step(runtime);
}

void RaceTelemetry::Step(engine::Runtime& runtime) {
  game::LapsManager* laps = game::LapsManager::instance.Get();
  if (!laps) {
    OwnRaceStep(runtime);
    return;
  }
  // Tried again on each step until at least two waypoints resolve; until then LapDistance gives 0.
  if (!routeRead_ || route_.size() < 2) {
    ReadRoute(*laps);
    if (auto* drift = runtime.FindObjectOfType<game::DriftManager>()) drift_ = *drift;
  }
  Row row;
  // Counted from the race's start: game time 75.5 with a start at 12.5 gives 63. The own race
  // writes plain game time.
  row.time = static_cast<float>(runtime.GameTimeExact()) - laps->startTime;
  for (const auto& entry : vehicle_kit::CarRegistry::Get().Cars()) {
    const vehicle_kit::CarController& car = *entry.car;
    const engine::SceneObject& object = car.GetSceneObject();
    const auto* carLaps = object.GetComponent<game::CarLaps>();
    if (!carLaps) continue;  // not racing (the off-road spawner's cars)
    const engine::WheelCollider* const wheels[4] = {car.frontLeft.Get(), car.frontRight.Get(), car.rearLeft.Get(),
                                                    car.rearRight.Get()};
    ReadSlips(wheels, row.slips);
    row.player = carLaps->isPlayer;
    row.lap = carLaps->currentLap;
    row.distance = LapDistance(carLaps->currentWaypoint, entry.position);
    row.position = entry.position;
    row.speed = car.SpeedKmh();
    row.throttle = car.throttleInput;
    row.brake = car.brakeInput;
    row.steer = car.steerInput;
    row.handbrake = car.handbrakeInput;
    ReadDrift(row, car.driftingNow);
    WriteRow(row, object.Name());
  }
}

// The race of the game's own cars: its four cars and their route trackers, found once.
void RaceTelemetry::OwnRaceStep(engine::Runtime& runtime) {
  // Until the HUD is found, each step searches again and writes no rows.
  if (!ownRaceRead_) {
    ownRace_ = FindOwnRace();
    ownRaceRead_ = static_cast<bool>(ownRace_.hud);
    if (!ownRaceRead_) return;
    if (auto* drift = runtime.FindObjectOfType<game::DriftManager>()) drift_ = *drift;
  }
  Row row;
  row.time = static_cast<float>(runtime.GameTimeExact());
  for (size_t k = 0; k < ownRace_.cars.size(); ++k) {
    const game::CarEngine* car = ownRace_.cars[k].Get();
    const game::TrackManager* tracker = ownRace_.trackers[k].Get();
    if (!car || !tracker) continue;
    const engine::WheelCollider* const wheels[4] = {car->_wheelCollider_Fl.Get(), car->_wheelCollider_Fr.Get(),
                                                    car->_wheelCollider_Rl.Get(), car->_wheelCollider_Rr.Get()};
    ReadSlips(wheels, row.slips);
    row.player = k == 0;
    // The tracker's 0 and 1 both become 0, its 2 becomes 1.
    row.lap = std::max(0, tracker->CurrentLap() - 1);
    // Progress runs on over the laps, so 2.25 laps reads as a quarter lap. Negative progress is
    // raised to 0 first, because fmod would keep the minus sign.
    row.distance = std::fmod(std::max(0.0f, tracker->_progressDistance), game::TrackManager::kLapLength);
    row.position = car->GetSceneObject().GetTransform().Position();
    row.speed = car->GetCurrentKPH();
    row.rpm = car->GetCurrentRPM();
    // Shifted to count from 1, so that index 0 still passes WriteRow's test for a gearbox.
    row.gear = car->GetCurrentGear() + 1;
    row.throttle = car->_throttle;
    row.brake = car->BrakeInput;
    // The steering as a share of its maximum: 15 out of 30 gives 0.5.
    row.steer = car->_maximumTurn > 0 ? car->_steer / static_cast<float>(car->_maximumTurn) : 0.0f;
    row.handbrake = car->HandbrakeOn();
    ReadDrift(row, false);
    WriteRow(row, car->GetSceneObject().Name());
  }
}

}  // namespace content
