/*
 * Writes one CSV row per racing car on each physics step while a file is open. Open must come
 * first: it starts the file with a header and clears the state of the previous run, and Close,
 * which the destructor also calls, flushes the rows and reports the result. OnPhysicsStep reads
 * the waypoints through ReadRoute when it needs them, and LapDistance then turns a car's
 * checkpoint and position into a distance along that route. A write error sets failed_ and does
 * not stop the race or the later rows.
 */
#include "content/race_telemetry.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/game_object.h"
#include "game/drift/drift_manager.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_registry.h"

namespace content {

RaceTelemetry::~RaceTelemetry() { Close(); }

bool RaceTelemetry::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    engine::Log::Error("Telemetry: cannot write " + path + "; the race runs without it");
    return false;
  }
  // Our own buffer, so the stream never allocates one on the first row.
  streamBuffer_.assign(1 << 16, '\0');
  // setvbuf has to run before anything else touches the stream, so the header is written after it.
  // The stream keeps using this memory until fclose, which is why Open closes the old file before
  // it refills the buffer.
  std::setvbuf(file_, streamBuffer_.data(), _IOFBF, streamBuffer_.size());
  failed_ = std::fputs(kHeader, file_) < 0;
  rows_ = 0;
  routeRead_ = false;
  return true;
}

bool RaceTelemetry::Close() {
  if (!file_) return !failed_;
  // fclose stands first in the condition so that it runs even when failed_ is already set.
  // Buffered rows reach the disk here, so a full disk may show up only now.
  failed_ = std::fclose(file_) != 0 || failed_;
  file_ = nullptr;
  if (failed_) engine::Log::Error("Telemetry: a write failed; the file is incomplete");
  return !failed_;
}

void RaceTelemetry::ReadRoute(const game::LapsManager& laps) {
  route_.clear();
  routeStart_.clear();
  for (const auto& point : laps.waypoints)
    if (const engine::Transform* t = point.Get()) route_.push_back(t->Position());
  float along = 0.0f;
  // Four points on a square with sides of 100 give starts of 0, 100, 200 and 300; the modulo makes
  // the last leg run back to point 0.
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
  if (length < 1e-4f) return routeStart_[i];
  // With those starts, checkpoint 2 and a car 30 along its leg give 230. The clamp holds a car
  // behind the checkpoint at 200 and one past the leg's end at 300.
  return routeStart_[i] + std::clamp(engine::Dot(position - from, leg) / length, 0.0f, length);
}

void RaceTelemetry::OnPhysicsStep(float) {
  if (!file_) return;
  game::LapsManager* laps = game::LapsManager::instance.Get();
  if (!laps) return;
  // Repeats on each step until at least two waypoints are found.
  if (!routeRead_ || route_.size() < 2) {
    ReadRoute(*laps);
    if (auto* drift = engine::Runtime::Current().FindObjectOfType<game::DriftManager>()) drift_ = *drift;
  }
  const game::DriftManager* drift = drift_.Get();
  const float time = static_cast<float>(engine::Runtime::Current().GameTimeExact()) - laps->startTime;
  engine::WheelHit hit;
  for (const auto& entry : vehicle_kit::CarRegistry::Get().Cars()) {
    const vehicle_kit::CarController& car = *entry.car;
    const engine::GameObject& object = car.GetGameObject();
    const auto* carLaps = object.GetComponent<game::CarLaps>();
    if (!carLaps) continue;  // not racing (the off-road spawner's cars)
    // A wheel without ground contact keeps its zeros. Wheel w fills 2w and 2w + 1, so the rear
    // left one uses slips[4] and slips[5].
    float slips[8] = {};
    const engine::WheelCollider* wheels[4] = {car.frontLeft.Get(), car.frontRight.Get(), car.rearLeft.Get(),
                                              car.rearRight.Get()};
    for (int w = 0; w < 4; ++w)
      if (wheels[w] && wheels[w]->GetGroundHit(hit)) {
        slips[2 * w] = hit.forwardSlip;
        slips[2 * w + 1] = hit.sidewaysSlip;
      }
    // The drift scorer follows the player's car only.
    const bool scored = carLaps->isPlayer && drift;
    const int n = std::snprintf(
        line_, sizeof line_,
        "%.4f,%s,%d,%d,%.2f,%.2f,%.2f,%.2f,%.2f,,,%.3f,%.3f,%.3f,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%.0f,%d\n",
        time, object.Name().c_str(), carLaps->isPlayer ? 1 : 0, carLaps->currentLap,
        LapDistance(carLaps->currentWaypoint, entry.position), entry.position.x, entry.position.y, entry.position.z,
        car.SpeedKmh(), car.throttleInput, car.brakeInput, car.steerInput, car.handbrakeInput ? 1 : 0, slips[0],
        slips[1], slips[2], slips[3], slips[4], slips[5], slips[6], slips[7],
        scored ? (drift->isDrifting ? 1 : 0) : (car.driftingNow ? 1 : 0), scored ? drift->driftFactor : 1.0f,
        scored ? static_cast<int>(drift->totalDriftScore) : 0);
    // snprintf returns the length the full row needs, so a value of at least the buffer size means
    // the row was cut; it is then not written.
    if (n <= 0 || n >= static_cast<int>(sizeof line_) || std::fwrite(line_, 1, static_cast<size_t>(n), file_) != static_cast<size_t>(n))
      failed_ = true;
    ++rows_;
  }
}

}  // namespace content
