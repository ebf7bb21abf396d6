/*
 * Turns a car's data file into a set-up, and a set-up into a drivable car. LoadOwnCar starts from
 * the built-in values and replaces those for which the file has a usable one, so it returns a
 * complete set-up even when the file is missing or broken. BuildOwnCar assembles the car inside
 * one build scope and fills the handles of its CarEngine as the wheels, tyres and lamps come into
 * being, then adds the sounds and the chosen driver. AddRouteTracker is a separate step on a
 * finished car, for one that follows a route.
 */
#include "content/cars/own_car.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "content/cars/car_chassis.h"
#include "content/visuals/car_body.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/data_fields.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/presentation/car_engine_note.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_control.h"
#include "game/vehicles/car_engine.h"
#include "vehicle_kit/car_sounds.h"
#include "vehicle_kit/wheel_effects.h"

namespace content {

using engine::Vec3;

namespace {

using Json = nlohmann::json;

// Reads the car data file's fields, each into its place in the set-up, through the
// game's checked reader; a field that is missing or wrong keeps the default and says so.
class CarFileReader {
 public:
  // Keeps references only, so the document and the fields object must outlive the reader.
  CarFileReader(const Json& doc, const engine::DataFields& fields) : doc_(doc), fields_(fields) {}

  // Zero, negative numbers, non-numbers and values above kMaxValue are reported and leave out as
  // it was.
  void Positive(const char* field, float& out) const {
    if (const Json* v = Find(field); v && IsPositive(*v)) out = v->get<float>();
    else fields_.Bad(field, "is not a positive number");
  }
  // A number written with a decimal point, such as 5.0, is refused too. The limit of 1e7 fits an
  // int, so the conversion cannot overflow.
  void Positive(const char* field, int& out) const {
    if (const Json* v = Find(field); v && v->is_number_integer() && IsPositive(*v)) out = v->get<int>();
    else fields_.Bad(field, "is not a positive whole number");
  }
  void Flag(const char* field, bool& out) const { fields_.Flag(doc_, field, out, /*required=*/true); }
  // The drivetrain needs six gears; a shorter list would leave top gears without a ratio.
  void Ratios(const char* field, std::vector<float>& out) const {
    const char* why = "is not a list of at least 6 positive ratios";
    const Json* v = Find(field);
    if (!v || !v->is_array() || v->size() < 6 || v->size() > kMaxListed) return fields_.Bad(field, why);
    // Collected in a local list first: if the fourth ratio is bad, the first three are dropped and
    // the default list stays whole.
    std::vector<float> read;
    for (const Json& r : *v) {
      if (!IsPositive(r)) return fields_.Bad(field, why);
      read.push_back(r.get<float>());
    }
    out = std::move(read);
  }
  // Either the whole curve is taken or none of it. Unlike gear ratios, the numbers may be zero or
  // negative, so a curve can start at 0 rpm or fall to no torque; the points keep the file's
  // order.
  void Curve(const char* field, std::vector<std::pair<float, float>>& out) const {
    const char* why = "is not a list of at least 2 [rpm, torque] pairs";
    const Json* v = Find(field);
    if (!v || !v->is_array() || v->size() < 2 || v->size() > kMaxListed) return fields_.Bad(field, why);
    std::vector<std::pair<float, float>> read;
    for (const Json& p : *v) {
      if (!p.is_array() || p.size() != 2 || !IsFinite(p[0]) || !IsFinite(p[1])) return fields_.Bad(field, why);
      read.emplace_back(p[0].get<float>(), p[1].get<float>());
    }
    out = std::move(read);
  }

 private:
  static constexpr std::size_t kMaxListed = 64;   // gears, curve points
  static constexpr double kMaxValue = 1e7;         // above any mass, spring or torque a car has
  // The type is tested first because get<double> throws on a value that is not a number. Infinity
  // fails the comparison as well.
  static bool IsFinite(const Json& v) { return v.is_number() && std::fabs(v.get<double>()) <= kMaxValue; }
  static bool IsPositive(const Json& v) { return IsFinite(v) && v.get<double>() > 0.0; }
  // Returns a pointer into the document, or null when the field is absent, which callers report in
  // the same way as a wrong value.
  const Json* Find(const char* field) const {
    auto it = doc_.find(field);
    return it == doc_.end() ? nullptr : &*it;
  }
  const Json& doc_;
  const engine::DataFields& fields_;
};

// A lit copy of a lamp mesh, just proud of the unlit lamp, shown while the car
// brakes or reverses.
engine::SceneObject& LitLamp(engine::SceneObject& body, const char* name, const engine::MeshRenderer& unlit,
                            engine::Color glow) {
  // A child of the body with no offset, so the shared mesh lands exactly on the unlit lamp. The
  // scale of 1.01 works from the body's origin: a lamp 2 m along z moves 2 cm outwards, at the
  // front as well as at the rear, and so is not hidden by the unlit one.
  engine::SceneObject& lamp = body.GetScene().CreateObject(name, &body.GetTransform());
  lamp.GetTransform().SetLocalScale({1.0f, 1.0f, 1.01f});
  auto& renderer = lamp.AddComponent<engine::MeshRenderer>();
  renderer.mesh = unlit.mesh;
  renderer.castShadows = false;
  // A material of its own, so that the glow does not colour the unlit lamp, which shares only the
  // mesh.
  renderer.material = engine::Material::Create(name);
  renderer.material->color = glow;
  renderer.material->SetColor("_EmissionColor", glow);
  return lamp;
}

}  // namespace

// Needs a current runtime, whose resources hold the car files. The result is usable in every case;
// problems show only in the log.
OwnCarSetup LoadOwnCar(std::string_view name) {
  OwnCarSetup desc;
  const std::string file = "cars/" + std::string(name) + ".json";
  std::vector<engine::TextAsset> assets = engine::Runtime::Current().GetResources().LoadAll("cars");
  // Assets are matched by bare name; the path in file serves only the messages.
  auto asset = std::find_if(assets.begin(), assets.end(), [&](const engine::TextAsset& a) { return a.name == name; });
  if (asset == assets.end()) {
    engine::Log::Error("Car file " + file + " is missing, using the built-in set-up");
    return desc;
  }
  const engine::DataFields fields("Car file", file);
  const std::optional<Json> parsed = fields.Parse(asset->text, "using the built-in set-up");
  // Text that does not parse gives the built-in set-up as a whole, while a single bad field
  // further down costs only that field.
  if (!parsed) return desc;
  const Json& doc = *parsed;
  CarFileReader read(doc, fields);
  read.Positive("mass", desc.mass);
  read.Positive("wheelRadius", desc.wheelRadius);
  read.Positive("suspensionRange", desc.suspensionRange);
  read.Positive("suspensionDamper", desc.suspensionDamper);
  read.Positive("springFront", desc.springFront);
  read.Positive("springRear", desc.springRear);
  read.Curve("torqueCurve", desc.torqueCurve);
  read.Ratios("gearRatios", desc.gearRatios);
  read.Positive("diffRatio", desc.diffRatio);
  read.Positive("brakeTorque", desc.brakeTorque);
  read.Positive("maximumTurn", desc.maximumTurn);
  read.Flag("tractionControl", desc.tractionControl);
  read.Positive("topSpeed", desc.topSpeed);
  read.Positive("trackerHeadingAhead", desc.trackerHeadingAhead);
  read.Positive("trackerHeadingAheadPerSpeed", desc.trackerHeadingAheadPerSpeed);
  read.Positive("aiCautiousSpeedFactor", desc.aiCautiousSpeedFactor);
  read.Positive("aiCautiousMaxAngle", desc.aiCautiousMaxAngle);
  read.Positive("aiAccelSensitivity", desc.aiAccelSensitivity);
  read.Positive("aiLateralWanderDistance", desc.aiLateralWanderDistance);
  // The track width, axle positions, body sizes and colour are not read from the file, so they
  // keep their defaults unless the caller changes them.
  return desc;
}

game::CarEngine& BuildOwnCar(engine::SceneObject& root, const OwnCarSetup& setup, OwnCarDriver driver,
                             engine::Transform* aiTarget) {
  engine::Runtime& runtime = root.GetScene().GetRuntime();
  engine::Transform& rootT = root.GetTransform();
  // Holds back the creation of the parts until return, or until an outer scope closes, so that the
  // handles and settings filled in below are in place by then.
  engine::Runtime::BuildScope scope(runtime);

  AddCarChassis(root, ChassisOf(setup));

  engine::SceneObject& shell = runtime.CreateObject("Body", &rootT);
  shell.GetTransform().SetLocalPosition({0.0f, setup.chassisCentreHeight, 0.0f});
  auto& paint = shell.AddComponent<engine::MeshRenderer>();
  // Created for this car alone, unlike the kit car's shared paint, so recolouring one car leaves
  // the others as they are.
  paint.material = engine::Material::Create("Own Car Paint");
  paint.material->color = setup.bodyColor;

  // The centre of mass is a child object, because CarEngine takes it as a transform and not as a
  // vector.
  engine::SceneObject& com = runtime.CreateObject("Center Of Mass", &rootT);
  com.GetTransform().SetLocalPosition(setup.centerOfMass);

  auto& car = root.AddComponent<game::CarEngine>();
  car._suspensionRange = setup.suspensionRange;
  car._suspensionDamper = setup.suspensionDamper;
  car._suspensionSpringFront = setup.springFront;
  car._suspensionSpringRear = setup.springRear;
  // The [rpm, torque] pairs become the keys of a smooth curve, which gives a torque between the
  // listed points too.
  car._engineTorqueCurve = engine::AnimationCurve::Smooth(setup.torqueCurve);
  car._gearRatios = setup.gearRatios;
  car._diffRatio = setup.diffRatio;
  car._brakeTorque = setup.brakeTorque;
  car._maximumTurn = setup.maximumTurn;
  car._tractionControl = setup.tractionControl;
  // An AI driver brakes and backs up only from a stop; the player's stick pulled back at
  // speed brakes and reverses at once, which locks the wheels on a stamp of the brake.
  car._brakeThenReverse = driver == OwnCarDriver::Ai;
  car._topSpeed = setup.topSpeed;
  car._centerOfMass = com.GetTransform();
  car._isPlayer = driver == OwnCarDriver::Player;

  // Wheel objects sit at the hard points, so that at the spring's target the tyres touch the origin plane.
  const float hardPointY = setup.wheelRadius + setup.suspensionRange * (1.0f - car._suspensionTarget);
  struct Corner {
    const char* name;
    float x, z;
  };
  // The order here, right before left, must match the three handle lists below, since the loops
  // pair them by index. The kit car lists its left wheels first, so its order cannot be copied
  // over.
  const Corner corners[4] = {
      {"Wheel FR", 0.5f * setup.trackWidth, setup.frontAxleZ},
      {"Wheel FL", -0.5f * setup.trackWidth, setup.frontAxleZ},
      {"Wheel RR", 0.5f * setup.trackWidth, setup.rearAxleZ},
      {"Wheel RL", -0.5f * setup.trackWidth, setup.rearAxleZ},
  };
  engine::WheelCollider* wheels[4] = {};
  // Pointers to the CarEngine's own handle fields, so that writing through them in a loop fills
  // the named fields.
  engine::Handle<engine::Transform>* meshes[4] = {&car._FRWheel, &car._FLWheel, &car._RRWheel, &car._RLWheel};
  engine::Handle<engine::WheelCollider>* colliders[4] = {&car._wheelCollider_Fr, &car._wheelCollider_Fl,
                                                         &car._wheelCollider_Rr, &car._wheelCollider_Rl};
  engine::Handle<vehicle_kit::WheelEffects>* effects[4] = {&car._wheelEffects_Fr, &car._wheelEffects_Fl,
                                                           &car._wheelEffects_Rr, &car._wheelEffects_Rl};
  // One clip serves all four wheels; each wheel has its own source to play it.
  auto skidClip = engine::AudioClip::Create("Skid", 1.0f);
  for (int i = 0; i < 4; ++i) {
    const Corner& c = corners[i];
    auto& wheel = AddCarWheel(rootT, c.name, {c.x, hardPointY, c.z}, setup.wheelRadius, skidClip);
    *colliders[i] = wheel;
    wheels[i] = &wheel;
    *effects[i] = *wheel.GetSceneObject().GetComponent<vehicle_kit::WheelEffects>();
  }

  // The low-poly body, its lamps and a tyre on each wheel; the tyres are the wheel meshes the car moves.
  CarBodyParts look = BuildCarBody(shell, wheels, {setup.chassisSize, setup.cabinSize, setup.cabinOffsetZ});
  // Has to follow BuildCarBody, which puts the tyres on the wheels; before that, Find would have
  // no tyre to return.
  for (int i = 0; i < 4; ++i) *meshes[i] = wheels[i]->GetTransform().Find("Tyre");
  // The lit lamps are built from the unlit renderers that BuildCarBody returned, and the CarEngine
  // keeps them as its brake and reverse effects.
  car.brakeEffects = LitLamp(shell, "Brake Lights", *look.brakeLights, {1.6f, 0.08f, 0.05f, 1.0f});
  car.reverseEffect = LitLamp(shell, "Reverse Lights", *look.reverseLights, {1.3f, 1.3f, 1.2f, 1.0f});

  // The engine note follows the car's own revs and throttle; hits thump as on a kit car.
  static const std::shared_ptr<engine::AudioClip> engineClip = engine::synth::EngineNote();
  // Function statics are made on the first build and shared by every later car.
  static const std::shared_ptr<engine::AudioClip> impactClip = engine::synth::Impact();
  // The link between the two sides: it is given both the CarEngine and the EngineSound. The kit
  // car instead sets the car on its EngineSound directly, which is not done here.
  auto& feed = root.AddComponent<game::CarEngineNote>();
  auto& note = root.AddComponent<vehicle_kit::EngineSound>();
  note.source = &AddCarSounds(root, engineClip, impactClip);
  // These revs bound the note's range and are fixed here, so a car file with a very different
  // torque curve does not move them.
  note.idleRpm = 1000.0f;
  note.maxRpm = 5500.0f;
  feed.car = &car;
  feed.note = &note;

  // A driver value other than Player or Ai adds no control component, which leaves the car without
  // a driver.
  if (driver == OwnCarDriver::Player) {
    root.AddComponent<game::CarControl>();
  } else if (driver == OwnCarDriver::Ai) {
    auto& ai = root.AddComponent<game::AiControl>();
    // Corner anticipation from the route direction ahead rather than the target distance:
    // the route tracker keeps its target only a few metres ahead.
    ai._brakeCondition = game::BrakeCondition::TargetDirectionDiference;
    ai._cautiousSpeedFactor = setup.aiCautiousSpeedFactor;
    ai._cautiousMaxAngle = setup.aiCautiousMaxAngle;
    ai._accelSensitivity = setup.aiAccelSensitivity;
    ai._lateralWanderDistance = setup.aiLateralWanderDistance;
    // The target is optional: with null the handle is left alone, and the caller can set it later
    // on the AiControl.
    if (aiTarget) ai._target = *aiTarget;
  }
  return car;
}

// Works on a car that already exists and adds only the tracker. For an AI car, target should be
// the same transform that BuildOwnCar got as aiTarget, or the driver would steer by one point
// while the tracker holds another.
game::TrackManager& AddRouteTracker(engine::SceneObject& car, game::WaypointManager& route, engine::Transform& target,
                                    const OwnCarSetup& setup) {
  auto& tracker = car.AddComponent<game::TrackManager>();
  tracker._waypointManager = route;
  tracker._target = target;
  // Both look-ahead values come from the set-up, so each car file can tune them; LoadOwnCar
  // accepts only positive ones.
  tracker._laso = setup.trackerHeadingAhead;
  tracker._lasf = setup.trackerHeadingAheadPerSpeed;
  return tracker;
}

}  // namespace content
