/*
 * Builds a car's look from a few proportions: a painted shell, trim, lamps and tyres. Both public
 * functions go through `BuildShell`, which fetches the meshes for the shape from a cache, hangs
 * the parts under the body and adds the component that drives the lamps. They differ in the tyres:
 * a driven car's tyres sit under its wheel colliders, while a still car's are fixed under the
 * body. Meshes, and the materials of all parts but the paint, are shared between cars, so a change
 * to one of them shows on every car.
 */
#include "content/visuals/car_body.h"

#include <memory>
#include <string>

#include "engine/physics/wheel_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_visuals.h"

namespace content {

namespace {

using engine::Color;
using engine::MeshBuilder;
using engine::Vec3;

const Color kPaint = Color::White();  // tinted by the paint material
const Color kGlass{0.1f, 0.13f, 0.17f, 1.0f};
const Color kTrimDark{0.12f, 0.12f, 0.13f, 1.0f};
const Color kTrimGrey{0.35f, 0.35f, 0.37f, 1.0f};

// One mesh for each renderer: the paint takes the car's own material, and the lamps have renderers
// of their own so they can be lit separately.
struct BodyMeshes {
  std::shared_ptr<const engine::Mesh> paint, trim, head, brake, reverse;
};

// One builder makes all five meshes in turn, which relies on `Build` leaving it empty for the
// next. Sizes follow the chassis and cabin, with the origin in the middle of the chassis.
BodyMeshes MakeBody(const CarBodyShape& s) {
  // The default chassis, 1.8 by 0.5 by 4.2, gives `top` 0.25 and `front` 2.1.
  const float w = s.chassis.x, h = s.chassis.y, l = s.chassis.z;
  const float top = 0.5f * h, front = 0.5f * l;
  MeshBuilder b;
  BodyMeshes out;
  // Painted shell: hull, a raised bonnet, the roof and a small rear wing.
  b.Tapered({0, 0, 0}, {w, h, l}, {w * 0.94f, h, l * 0.96f}, 0.0f, kPaint);
  b.Tapered({0, top + 0.05f, front * 0.45f}, {w * 0.86f, 0.1f, l * 0.3f}, {w * 0.8f, 0.1f, l * 0.26f}, -0.03f, kPaint);
  const float cabinY = top + 0.5f * s.cabin.y;
  // The roof rests on the glasshouse: with the default shape the cabin ends at 0.25 + 0.45 = 0.7,
  // and this slab, 0.07 thick and centred at 0.735, starts there.
  b.Tapered({0, top + s.cabin.y + 0.035f, s.cabinOffsetZ - 0.12f}, {s.cabin.x * 0.84f, 0.07f, s.cabin.z * 0.6f},
            {s.cabin.x * 0.8f, 0.07f, s.cabin.z * 0.54f}, 0.0f, kPaint);
  // The wing's underside is at `top` + 0.255 and its two posts reach `top` + 0.26, so they meet
  // without a gap.
  b.Box({0, top + 0.28f, -front + 0.22f}, {w * 0.92f, 0.05f, 0.32f}, kPaint);
  b.Box({-w * 0.3f, top + 0.13f, -front + 0.24f}, {0.06f, 0.26f, 0.12f}, kPaint);
  b.Box({w * 0.3f, top + 0.13f, -front + 0.24f}, {0.06f, 0.26f, 0.12f}, kPaint);
  out.paint = b.Build("Car Body");

  // Trim: the glasshouse, bumpers, grille and sills keep their own colours whatever the paint.
  b.Tapered({0, cabinY, s.cabinOffsetZ}, {s.cabin.x, s.cabin.y, s.cabin.z}, {s.cabin.x * 0.85f, s.cabin.y, s.cabin.z * 0.6f},
            -0.12f, kGlass);
  // Bumpers are 1% wider than the hull, which keeps their sides from lying in the same plane as
  // its sides and flickering.
  b.Box({0, -0.2f * h, front + 0.04f}, {w * 1.01f, 0.42f * h, 0.14f}, kTrimDark);
  b.Box({0, -0.2f * h, -front - 0.04f}, {w * 1.01f, 0.42f * h, 0.14f}, kTrimDark);
  b.Box({0, 0.12f * h, front + 0.02f}, {w * 0.4f, 0.2f * h, 0.06f}, kTrimGrey);
  b.Box({-0.5f * w - 0.02f, -0.38f * h, 0}, {0.06f, 0.18f * h, l * 0.55f}, kTrimDark);
  b.Box({0.5f * w + 0.02f, -0.38f * h, 0}, {0.06f, 0.18f * h, l * 0.55f}, kTrimDark);
  out.trim = b.Build("Car Trim");

  for (float side : {-1.0f, 1.0f}) b.Box({side * w * 0.33f, 0.18f * h, front + 0.01f}, {0.38f, 0.13f, 0.06f}, {1.0f, 0.97f, 0.85f, 1.0f});
  out.head = b.Build("Head Lamps");
  // At the default width the brake lamps cover 0.41 to 0.81 from the middle and the reverse lamps
  // below 0.16 to 0.30, so they never overlap.
  for (float side : {-1.0f, 1.0f}) b.Box({side * w * 0.34f, 0.22f * h, -front - 0.01f}, {0.4f, 0.13f, 0.06f}, {0.55f, 0.05f, 0.05f, 1.0f});
  out.brake = b.Build("Brake Lamps");
  for (float side : {-1.0f, 1.0f}) b.Box({side * w * 0.13f, 0.22f * h, -front - 0.01f}, {0.14f, 0.1f, 0.06f}, {0.7f, 0.7f, 0.68f, 1.0f});
  out.reverse = b.Build("Reverse Lamps");
  return out;
}

// The body for a shape: the same numbers give the same (shared) meshes.
const BodyMeshes& BodyFor(const CarBodyShape& s) {
  struct Entry {
    CarBodyShape shape;
    BodyMeshes meshes;
  };
  // Shapes are compared by exact float equality and entries are never removed. A new shape can
  // make the vector move its entries, so a returned reference holds only until the next call; copy
  // the shared pointers out before that.
  static std::vector<Entry> cache;
  for (const auto& e : cache)
    if (e.shape.chassis == s.chassis && e.shape.cabin == s.cabin && e.shape.cabinOffsetZ == s.cabinOffsetZ) return e.meshes;
  cache.push_back({s, MakeBody(s)});
  return cache.back().meshes;
}

// A unit tyre (radius 1, width 1 along x) with a rim and spokes that show the spin; each
// wheel scales it to its own size.
const std::shared_ptr<const engine::Mesh>& WheelMesh() {
  static const std::shared_ptr<const engine::Mesh> mesh = [] {
    MeshBuilder b;
    b.CylinderX({0, 0, 0}, 1.0f, 1.0f, 14, {0.08f, 0.08f, 0.09f, 1.0f}, {0.1f, 0.1f, 0.11f, 1.0f});
    // The rim is wider than the tyre by 0.03 on each side and the spokes by 0.05, so both show on
    // the wheel's faces.
    b.CylinderX({0, 0, 0}, 0.62f, 1.06f, 10, {0.7f, 0.72f, 0.75f, 1.0f}, {0.78f, 0.8f, 0.83f, 1.0f});
    // Three bars through the hub, turned 0, 60 and 120 degrees, look like six spokes. Half their
    // length is 0.59, inside the rim's 0.62.
    for (int k = 0; k < 3; ++k) {
      b.SetPose(Vec3::Zero(), engine::Quat::AngleAxis(60.0f * static_cast<float>(k), Vec3::Right()));
      b.Box({0, 0, 0}, {1.1f, 0.14f, 1.18f}, {0.2f, 0.2f, 0.22f, 1.0f});
    }
    return std::shared_ptr<const engine::Mesh>(b.Build("Wheel"));
  }();
  return mesh;
}

// Makes a new material on every call; the sharing comes from the callers keeping the result in a
// static. Emission is set only when its alpha is above zero, so the default leaves it alone.
std::shared_ptr<engine::Material> SharedMaterial(const char* name, Color color, Color emission = Color::Clear()) {
  auto m = engine::Material::Create(name);
  m->color = color;
  if (emission.a > 0.0f) m->SetColor("_EmissionColor", emission);
  return m;
}

engine::MeshRenderer& Part(engine::SceneObject& parent, const char* name, std::shared_ptr<const engine::Mesh> mesh,
                           std::shared_ptr<engine::Material> material, bool shadows) {
  engine::SceneObject& o = parent.GetScene().CreateObject(name, &parent.GetTransform());
  auto& r = o.AddComponent<engine::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.material = std::move(material);
  r.castShadows = shadows;
  return r;
}


// The painted shell and its lamps on `body`, for a moving or a still car.
CarBodyParts BuildShell(engine::SceneObject& body, const CarBodyShape& shape, vehicle_kit::CarController* car) {
  CarBodyParts parts;
  const BodyMeshes& meshes = BodyFor(shape);
  // An existing renderer is reused and only its mesh replaced, so the paint material already on it
  // stays.
  auto* paint = body.GetComponent<engine::MeshRenderer>();
  if (!paint) paint = &body.AddComponent<engine::MeshRenderer>();
  paint->mesh = meshes.paint;

  static const auto trim = SharedMaterial("Car Trim", Color::White());
  static const auto head = SharedMaterial("Head Lamp", Color::White(), {0.9f, 0.88f, 0.7f, 1.0f});
  static const auto lamp = SharedMaterial("Tail Lamp", Color::White());
  parts.trim = &Part(body, "Trim", meshes.trim, trim, true);
  parts.headLights = &Part(body, "Head Lamps", meshes.head, head, false);
  parts.brakeLights = &Part(body, "Brake Lamps", meshes.brake, lamp, false);
  parts.reverseLights = &Part(body, "Reverse Lamps", meshes.reverse, lamp, false);
  auto& lights = body.AddComponent<vehicle_kit::CarLights>();
  lights.car = car;
  lights.brakeLights = parts.brakeLights;
  lights.reverseLights = parts.reverseLights;
  parts.lights = &lights;
  return parts;
}

engine::MeshRenderer& Tyre(engine::SceneObject& parent, float radius) {
  static const auto tyre = SharedMaterial("Tyre", Color::White());
  engine::MeshRenderer& r = Part(parent, "Tyre", WheelMesh(), tyre, true);
  // The unit wheel has its axle along x, so x becomes the 0.26 m width and y and z the radius.
  r.GetTransform().SetLocalScale({0.26f, radius, radius});
  return r;
}

}  // namespace

// Null entries in `wheels` are skipped. The radius is read once here, so a later change to the
// collider does not resize its tyre.
CarBodyParts BuildCarBody(engine::SceneObject& body, std::span<engine::WheelCollider* const> wheels, const CarBodyShape& shape,
                          vehicle_kit::CarController* car) {
  engine::Runtime::BuildScope scope(body.GetScene().GetRuntime());
  CarBodyParts parts = BuildShell(body, shape, car);
  for (engine::WheelCollider* w : wheels)
    if (w) Tyre(w->GetSceneObject(), w->radius).GetSceneObject().AddComponent<vehicle_kit::WheelVisual>().wheel = w;
  return parts;
}

// Passes no controller, so the lamps' `car` is null, and places the tyres directly in the body's
// space.
CarBodyParts BuildStillCarBody(engine::SceneObject& body, std::span<const Vec3> wheelCentres, float wheelRadius,
                               const CarBodyShape& shape) {
  engine::Runtime::BuildScope scope(body.GetScene().GetRuntime());
  CarBodyParts parts = BuildShell(body, shape, nullptr);
  for (const Vec3& at : wheelCentres) Tyre(body, wheelRadius).GetTransform().SetLocalPosition(at);
  return parts;
}

}  // namespace content
