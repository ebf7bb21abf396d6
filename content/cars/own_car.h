#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
namespace game {
class CarEngine;
class TrackManager;
class WaypointManager;
}  // namespace game

namespace content {

// Set-up of the game's own car model (CarEngine) and its AI driver. The data file
// content/resources/cars/own_car.json holds the tuning; these defaults are its
// fallback. Tuned so the car pulls through all six gears and reaches its top
// speed (160 on the CurrentSpeed scale) within about 450 m from a standing start.
struct OwnCarSetup {
  float mass = 1200.0f;
  engine::Vec3 chassisSize{1.8f, 0.5f, 4.2f};
  float chassisCentreHeight = 0.7f;  // above the car's origin (the road at rest)
  engine::Vec3 cabinSize{1.5f, 0.45f, 2.0f};
  float cabinOffsetZ = -0.25f;
  engine::Vec3 centerOfMass{0.0f, 0.3f, 0.0f};
  engine::Color bodyColor{0.1f, 0.3f, 0.85f, 1.0f};

  float wheelRadius = 0.34f;
  float trackWidth = 1.56f;
  float frontAxleZ = 1.35f;
  float rearAxleZ = -1.3f;
  // Travel and springs that keep the inside wheels on the road in the fast corners: a
  // driven wheel in the air spins up and lands with no grip to spare.
  float suspensionRange = 0.15f;
  float suspensionDamper = 4000.0f;
  float springFront = 60000.0f;
  float springRear = 56000.0f;

  // Engine torque (N m) at rpm; the drivetrain reads it between 1000 and 5500.
  std::vector<std::pair<float, float>> torqueCurve{{1000, 200}, {2000, 240}, {3000, 270}, {4000, 270}, {5500, 200}};
  std::vector<float> gearRatios{2.3f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f};
  float diffRatio = 4.5f;
  float brakeTorque = 1500.0f;
  int maximumTurn = 30;
  bool tractionControl = true;
  float topSpeed = 160.0f;

  // Route tracker heading look-ahead (fixed metres, metres per m/s): far enough
  // ahead at speed for the AI to brake before the corners of the race track.
  float trackerHeadingAhead = 15.0f;
  float trackerHeadingAheadPerSpeed = 1.5f;

  // AI driver: corner caution from the route direction ahead.
  float aiCautiousSpeedFactor = 0.45f;
  float aiCautiousMaxAngle = 60.0f;
  float aiAccelSensitivity = 0.2f;  // full throttle until close to the wanted speed
  float aiLateralWanderDistance = 1.0f;
};

// Reads resources "cars/<name>.json"; a missing or bad file (or field) logs a line
// and keeps the defaults.
OwnCarSetup LoadOwnCar(std::string_view name);

enum class OwnCarDriver { None, Player, Ai };

// Builds a CarEngine car on `root`: rigid body, chassis boxes, a "Body" mesh,
// four wheel objects ("Wheel FR", "Wheel FL", "Wheel RR", "Wheel RL") with
// collider, skid audio and wheel effects, their visual wheel objects, brake and
// reverse lights, and the input source the driver asks for (CarControl for the
// player, AiControl steering at `aiTarget`, or none). The parts are created when
// the outermost build scope closes.
game::CarEngine& BuildOwnCar(engine::SceneObject& root, const OwnCarSetup& setup = {},
                             OwnCarDriver driver = OwnCarDriver::None, engine::Transform* aiTarget = nullptr);

// Adds the route tracker that moves `target` (the AI's aim point) along `route`
// ahead of the car, with the set-up's look-ahead.
game::TrackManager& AddRouteTracker(engine::SceneObject& car, game::WaypointManager& route, engine::Transform& target,
                                    const OwnCarSetup& setup = {});

}  // namespace content
