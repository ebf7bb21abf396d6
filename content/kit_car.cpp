/*
 * Assembles a whole car on an object the caller supplies, from one spec: body and box colliders
 * first, then the painted shell, the four wheels and the controllers. The wheel loop sets up each
 * corner completely and keeps a pointer to its collider. The car controller takes those pointers
 * by index, so it has to be filled in after the loop. The object returned is the one passed in.
 */
#include "content/kit_car.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/wheel_effects.h"

namespace content {

using engine::Vec3;

engine::GameObject& BuildKitCar(engine::GameObject& root, const KitCarSpec& spec) {
  engine::Runtime& runtime = root.GetScene().GetRuntime();
  engine::Transform& rootT = root.GetTransform();
  // Every field is set before any part of the car is created.
  engine::Runtime::BuildScope scope(runtime);

  auto& body = root.AddComponent<engine::Rigidbody>();
  body.mass = spec.mass;
  body.drag = 0.0f;
  body.angularDrag = 0.05f;

  auto& chassis = root.AddComponent<engine::BoxCollider>();
  chassis.center = {0.0f, spec.chassisCentreHeight, 0.0f};
  chassis.size = spec.chassisSize;
  if (spec.cabinSize.y > 0.0f) {
    auto& cabin = root.AddComponent<engine::BoxCollider>();
    // Half of both heights sets the cabin on the chassis roof. With a chassis 0.5 high centred at
    // 0.7 and a cabin 0.45 high, the centre is 0.7 + 0.475 = 1.175, so the cabin starts at 0.95,
    // where the chassis ends.
    cabin.center = {0.0f, spec.chassisCentreHeight + 0.5f * (spec.chassisSize.y + spec.cabinSize.y), spec.cabinOffsetZ};
    cabin.size = spec.cabinSize;
  }
  body.SetCenterOfMass(spec.centerOfMass);

  engine::GameObject& shell = runtime.CreateObject("Body", &rootT);
  shell.GetTransform().SetLocalPosition({0.0f, spec.chassisCentreHeight, 0.0f});
  auto& renderer = shell.AddComponent<engine::MeshRenderer>();
  renderer.sharedMaterial = engine::Material::Create(spec.bodyMaterial);
  renderer.sharedMaterial->color = spec.bodyColor;

  // Wheel objects sit at the hard points: the wheel centre at full compression,
  // placed so that at the spring's target the tyres touch the car's origin plane.
  const float hardPointY = spec.wheelRadius + spec.suspensionDistance * (1.0f - spec.spring.targetPosition);
  struct Corner {
    const char* name;
    float x, z;
    bool front;
  };
  // The index is a contract: 0 and 1 are front left and right, 2 and 3 rear left and right, and
  // the controller's wheels are assigned from the same indices below.
  const Corner corners[4] = {
      {"Wheel FL", -0.5f * spec.trackWidth, spec.frontAxleZ, true},
      {"Wheel FR", 0.5f * spec.trackWidth, spec.frontAxleZ, true},
      {"Wheel RL", -0.5f * spec.trackWidth, spec.rearAxleZ, false},
      {"Wheel RR", 0.5f * spec.trackWidth, spec.rearAxleZ, false},
  };
  auto skidClip = engine::AudioClip::Create("Skid", spec.skidClipLength);
  engine::WheelCollider* wheels[4] = {};
  for (int i = 0; i < 4; ++i) {
    const Corner& c = corners[i];
    engine::GameObject& obj = runtime.CreateObject(c.name, &rootT);
    // With a radius of 0.34, a travel of 0.2 and a target of 0.5, the hard point is at 0.34 + 0.2
    // * 0.5 = 0.44. At its target the wheel centre hangs 0.1 lower, one radius above the origin.
    obj.GetTransform().SetLocalPosition({c.x, hardPointY, c.z});
    auto& wheel = obj.AddComponent<engine::WheelCollider>();
    wheel.radius = spec.wheelRadius;
    wheel.mass = spec.wheelMass;
    wheel.wheelDampingRate = spec.wheelDampingRate;
    wheel.suspensionDistance = spec.suspensionDistance;
    wheel.suspensionSpring = spec.spring;
    wheel.forceAppPointDistance = spec.forceAppPointDistance;
    wheel.center = Vec3::Zero();
    wheel.SetForwardFriction(spec.forwardFriction);
    wheel.SetSidewaysFriction(c.front ? spec.frontSidewaysFriction : spec.rearSidewaysFriction);
    wheels[i] = &wheel;

    auto& audio = obj.AddComponent<engine::AudioSource>();
    audio.clip = skidClip;
    audio.loop = true;
    audio.playOnAwake = false;
    audio.spatialBlend = 1.0f;

    auto& effects = obj.AddComponent<vehicle_kit::WheelEffects>();
    effects.wheel = &wheel;
    effects.skidAudio = &audio;
  }

  auto& car = root.AddComponent<vehicle_kit::CarController>();
  car.frontLeft = wheels[0];
  car.frontRight = wheels[1];
  car.rearLeft = wheels[2];
  car.rearRight = wheels[3];
  car.wheelDrive = spec.wheelDrive;
  car.maxSpeed = spec.maxSpeed;
  car.maxMotorTorque = spec.maxMotorTorque;
  car.maxBrakeTorque = spec.maxBrakeTorque;
  car.handbrakeTorque = spec.handbrakeTorque;
  car.maxSteerAngle = spec.maxSteerAngle;
  car.playerControlled = spec.playerControlled;

  auto& ai = root.AddComponent<vehicle_kit::AICarController>();
  // The AI controller is added to player cars too; just its enabled flag follows the spec,
  // independently of playerControlled.
  ai.SetEnabled(spec.aiEnabled);
  return root;
}

}  // namespace content
