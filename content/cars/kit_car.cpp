#include "content/cars/kit_car.h"

#include "content/cars/car_chassis.h"
#include "content/visuals/car_body.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/car_sounds.h"
#include "vehicle_kit/wheel_effects.h"

namespace content {

using engine::Vec3;

engine::SceneObject& BuildKitCar(engine::SceneObject& root, const KitCarSetup& setup) {
  engine::Runtime& runtime = root.GetScene().GetRuntime();
  engine::Transform& rootT = root.GetTransform();
  // Every field is set before any part of the car is created.
  engine::Runtime::BuildScope scope(runtime);

  engine::Rigidbody& body = AddCarChassis(root, ChassisOf(setup));
  body.SetCenterOfMass(setup.centerOfMass);

  engine::SceneObject& shell = runtime.CreateObject("Body", &rootT);
  shell.GetTransform().SetLocalPosition({0.0f, setup.chassisCentreHeight, 0.0f});
  auto& renderer = shell.AddComponent<engine::MeshRenderer>();
  // The paint is a shared asset: a colour set on it elsewhere (the paint shop) is what the car wears.
  renderer.material = runtime.GetResources().OwnMaterial(setup.bodyMaterial, setup.bodyColor);

  // Wheel objects sit at the hard points: the wheel centre at full compression,
  // placed so that at the spring's target the tyres touch the car's origin plane.
  const float hardPointY = setup.wheelRadius + setup.suspensionDistance * (1.0f - setup.spring.targetPosition);
  struct Corner {
    const char* name;
    float x, z;
    bool front;
  };
  const Corner corners[4] = {
      {"Wheel FL", -0.5f * setup.trackWidth, setup.frontAxleZ, true},
      {"Wheel FR", 0.5f * setup.trackWidth, setup.frontAxleZ, true},
      {"Wheel RL", -0.5f * setup.trackWidth, setup.rearAxleZ, false},
      {"Wheel RR", 0.5f * setup.trackWidth, setup.rearAxleZ, false},
  };
  // Sounds made once and shared by every car.
  static const std::shared_ptr<engine::AudioClip> squeal = engine::synth::TyreSqueal();
  static const std::shared_ptr<engine::AudioClip> engineNote = engine::synth::EngineNote();
  static const std::shared_ptr<engine::AudioClip> impact = engine::synth::Impact();
  engine::WheelCollider* wheels[4] = {};
  for (int i = 0; i < 4; ++i) {
    const Corner& c = corners[i];
    auto& wheel = AddCarWheel(rootT, c.name, {c.x, hardPointY, c.z}, setup.wheelRadius, squeal);
    wheel.mass = setup.wheelMass;
    wheel.wheelDampingRate = setup.wheelDampingRate;
    wheel.suspensionDistance = setup.suspensionDistance;
    wheel.suspensionSpring = setup.spring;
    wheel.forceAppPointDistance = setup.forceAppPointDistance;
    wheels[i] = &wheel;
  }

  auto& car = root.AddComponent<vehicle_kit::CarController>();
  car.frontLeft = wheels[0];
  car.frontRight = wheels[1];
  car.rearLeft = wheels[2];
  car.rearRight = wheels[3];
  car.forwardGrip = setup.forwardGrip;
  car.frontSideGrip = setup.frontSideGrip;
  car.rearSideGrip = setup.rearSideGrip;
  car.wheelDrive = setup.wheelDrive;
  car.maxSpeed = setup.maxSpeed;
  car.maxMotorTorque = setup.maxMotorTorque;
  car.maxBrakeTorque = setup.maxBrakeTorque;
  car.handbrakeTorque = setup.handbrakeTorque;
  car.maxSteerAngle = setup.maxSteerAngle;
  car.playerControlled = setup.playerControlled;

  auto& engineSound = root.AddComponent<vehicle_kit::EngineSound>();
  engineSound.car = &car;
  engineSound.source = &AddCarSounds(root, engineNote, impact);

  if (setup.bodyMesh) BuildCarBody(shell, wheels, {setup.chassisSize, setup.cabinSize, setup.cabinOffsetZ}, &car);

  auto& ai = root.AddComponent<vehicle_kit::AICarController>();
  ai.SetEnabled(setup.aiEnabled);
  return root;
}

}  // namespace content
