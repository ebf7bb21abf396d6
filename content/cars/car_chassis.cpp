#include "content/cars/car_chassis.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace content {

engine::Rigidbody& AddCarChassis(engine::SceneObject& root, const CarChassis& c) {
  auto& body = root.AddComponent<engine::Rigidbody>();
  body.mass = c.mass;
  body.drag = 0.0f;
  body.angularDrag = 0.05f;
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.SetCenter({0.0f, c.chassisCentreHeight, 0.0f});
  box.SetSize(c.chassisSize);
  if (c.cabinSize.y > 0.0f) {
    auto& cabin = root.AddComponent<engine::BoxCollider>();
    cabin.SetCenter({0.0f, c.chassisCentreHeight + 0.5f * (c.chassisSize.y + c.cabinSize.y), c.cabinOffsetZ});
    cabin.SetSize(c.cabinSize);
  }
  return body;
}

}  // namespace content
