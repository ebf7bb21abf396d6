/*
 * Builds a small scene in one call to BuildFrontendDemo: camera and fog, ground and road as mesh
 * colliders, boxes and a car as colliders with plain materials, then a UI scaled to the screen.
 * The small helpers create or dress one object at a time; the function joins them up and attaches
 * two listeners, one counting clicks into the label and one switching the fog. The screen size is
 * read once at the start, so the Screen service must already hold a height above zero.
 */
#include "frontend/demo_scene.h"

#include <memory>
#include <string>

#include "engine/app/screen.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_2d.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace frontend {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// The transform is left as created and y sits in the vertices. The indices run so that the cross
// product of a triangle's edges points up: for 0, 2, 1 the edges are (2 halfX, 0, 2 halfZ) and (2
// halfX, 0, 0), which gives +y.
void Quad(engine::Runtime& rt, const char* name, const char* tag, float halfX, float halfZ, float y) {
  SceneObject& o = rt.CreateObject(name);
  o.SetTag(tag);
  auto& mesh = o.AddComponent<engine::MeshCollider>();
  mesh.SetMesh({{-halfX, y, -halfZ}, {halfX, y, -halfZ}, {halfX, y, halfZ}, {-halfX, y, halfZ}}, {0, 2, 1, 0, 3, 2});
}

// The size goes into the collider and not into the transform's scale, so children hung under the
// box later are not stretched. The renderer gets a material but no mesh: the scene renderer builds
// the shape from the collider and takes just the colour from here.
SceneObject& Box(engine::Runtime& rt, const char* name, Vec3 position, Vec3 size, Color color, float yaw = 0.0f) {
  SceneObject& o = rt.CreateObject(name);
  o.GetTransform().SetPosition(position);
  o.GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
  o.AddComponent<engine::BoxCollider>().SetSize(size);
  auto material = engine::Material::Create(std::string(name) + " Material");
  material->color = color;
  o.AddComponent<engine::MeshRenderer>().material = material;
  return o;
}

engine::RectTransform& Widget(SceneObject& o, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  rect.pivot = pivot;
  return rect;
}

}  // namespace

void BuildFrontendDemo(engine::Runtime& rt) {
  // Lives until the function returns, so the objects below are created while it is open.
  engine::Runtime::BuildScope scope(rt);
  const auto& screen = rt.Service<engine::Screen>();
  const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
  const Color sky{0.55f, 0.7f, 0.9f, 1.0f};

  SceneObject& camera = rt.CreateObject(kDemoCamera);
  camera.SetTag("ViewCamera");
  auto& cam = camera.AddComponent<engine::Camera>();
  cam.fieldOfView = 60.0f;
  cam.backgroundColor = sky;
  camera.GetTransform().SetPosition({-6.0f, 5.0f, -11.0f});
  camera.GetTransform().LookAt({0.0f, 0.5f, 3.0f});

  auto& settings = rt.Service<engine::RenderSettings>();
  settings.fog = true;
  settings.fogMode = engine::FogMode::Linear;
  settings.fogColor = sky;
  settings.fogStartDistance = 25.0f;
  settings.fogEndDistance = 90.0f;

  Quad(rt, "Ground", "Untagged", 60.0f, 60.0f, 0.0f);
  // Two centimetres above the ground, as surfaces at the same height would fight over the same
  // depth values.
  Quad(rt, "Road", "Road", 4.0f, 60.0f, 0.02f);
  Box(rt, "Red Box", {-7.0f, 1.0f, 4.0f}, {2.0f, 2.0f, 2.0f}, Color(0.85f, 0.2f, 0.15f), 20.0f);
  Box(rt, "Blue Box", {7.0f, 1.5f, 8.0f}, {2.0f, 3.0f, 2.0f}, Color(0.2f, 0.35f, 0.9f), -15.0f);
  Box(rt, "Yellow Box", {-8.0f, 0.5f, 14.0f}, {3.0f, 1.0f, 1.5f}, Color::Yellow(), 45.0f);
  SceneObject& wall = rt.CreateObject("Wall");
  // Without a renderer the colour is chosen by this tag. The wall spans x 4.4 to 4.8, just off the
  // road's edge at 4.
  wall.SetTag("Wall");
  wall.GetTransform().SetPosition({4.6f, 0.5f, 10.0f});
  wall.AddComponent<engine::BoxCollider>().SetSize({0.4f, 1.0f, 40.0f});  // no renderer: grey

  // A car: body colour from the root's renderer, wheels from their colliders.
  SceneObject& car = Box(rt, "Car", {0.0f, 0.75f, 2.0f}, {1.8f, 0.6f, 4.0f}, Color(0.95f, 0.55f, 0.1f));
  car.AddComponent<engine::Rigidbody>().isKinematic = true;
  // The cabin has no renderer either; the colour search climbs to the car's root and finds the
  // orange material there.
  SceneObject& cabin = rt.CreateObject("Cabin", &car.GetTransform());
  cabin.GetTransform().SetLocalPosition({0.0f, 0.5f, -0.3f});
  cabin.AddComponent<engine::BoxCollider>().SetSize({1.5f, 0.5f, 2.0f});
  for (int i = 0; i < 4; ++i) {
    SceneObject& wheel = rt.CreateObject("Wheel " + std::to_string(i), &car.GetTransform());
    // Wheels 0 and 1 are the front pair, 2 and 3 the rear; even numbers sit on the left, odd ones
    // on the right.
    wheel.GetTransform().SetLocalPosition({i % 2 ? 0.9f : -0.9f, -0.1f, i < 2 ? 1.3f : -1.3f});
    auto& wc = wheel.AddComponent<engine::WheelCollider>();
    wc.radius = 0.35f;
    wc.suspensionDistance = 0.2f;
  }

  // UI, laid out on a 960 x 540 plan and scaled to the engine's screen.
  const float k = h / 540.0f, W = w / k, H = 540.0f;
  // The plan is 540 units high on any screen and W units wide: 1920 x 1080 gives k 2 and W 960,
  // 800 x 600 gives k 1.11 and W 720. Widgets near the right edge are therefore placed from W, not
  // from 960.
  auto widget = [k](SceneObject& o, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) -> engine::RectTransform& {
    return Widget(o, position * k, size * k, pivot);
  };
  // Font sizes are whole numbers, rounded to the nearest: 28 at k 1.11 is 31.1, so 31.
  auto Px = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };
  rt.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
  SceneObject& label = rt.CreateObject(kDemoLabel);
  widget(label, {20.0f, H - 20.0f}, {600.0f, 40.0f}, {0.0f, 1.0f});
  auto& labelText = label.AddComponent<engine::Text>();
  labelText.text = "<b>Drift</b> frontend demo: <color=#ffd000>0</color> clicks";
  labelText.fontSize = Px(28);
  labelText.color = Color::White();

  SceneObject& button = rt.CreateObject(kDemoButton);
  widget(button, {W - 130.0f, 60.0f}, {220.0f, 70.0f});
  button.AddComponent<engine::Image>().color = Color(0.15f, 0.6f, 0.3f, 1.0f);
  auto& buttonComp = button.AddComponent<engine::Button>();
  SceneObject& caption = rt.CreateObject("Text", &button.GetTransform());
  // The caption repeats the button's rectangle instead of an offset from it, so the two have to be
  // moved together.
  widget(caption, {W - 130.0f, 60.0f}, {220.0f, 70.0f});
  auto& captionText = caption.AddComponent<engine::Text>();
  captionText.text = "CLICK ME";
  captionText.fontSize = Px(26);
  captionText.alignment = engine::TextAnchor::MiddleCenter;
  // Shared, because the listener goes on counting after this function has returned.
  auto clicks = std::make_shared<int>(0);
  // The listener tests this handle at each click: once the label is gone, clicks still count but
  // nothing is written.
  engine::Handle<engine::Text> labelHandle(&labelText);
  buttonComp.onClick.AddListener([clicks, labelHandle] {
    ++*clicks;
    if (labelHandle)
      labelHandle->text = "<b>Drift</b> frontend demo: <color=#ffd000>" + std::to_string(*clicks) + "</color> clicks";
  });

  // A sprite in four colours (lower-left red, lower-right blue, upper-left green,
  // upper-right white) shows the texture the right way up; not readable, as game art is.
  auto badgeTexture = std::make_shared<engine::Texture2D>("Demo Badge", 32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      badgeTexture->SetPixel(x, y, y < 16 ? (x < 16 ? Color::Red() : Color::Blue()) : (x < 16 ? Color::Green() : Color::White()));
  badgeTexture->SetReadable(false);
  SceneObject& badge = rt.CreateObject(kDemoBadge);
  widget(badge, {W - 60.0f, H - 60.0f}, {80.0f, 80.0f});
  badge.AddComponent<engine::Image>().sprite = engine::Sprite::Create(badgeTexture, engine::Rect(0, 0, 32, 32), "Demo Badge");
  SceneObject& timer = rt.CreateObject("Demo Timer");
  widget(timer, {W - 160.0f, H - 60.0f}, {70.0f, 70.0f});
  auto& timerImage = timer.AddComponent<engine::Image>();
  timerImage.color = Color(1.0f, 0.6f, 0.1f, 0.9f);
  timerImage.type = engine::Image::Type::Filled;
  timerImage.fillAmount = 0.7f;

  SceneObject& slider = rt.CreateObject("Demo Slider");
  widget(slider, {150.0f, 60.0f}, {240.0f, 24.0f});
  slider.AddComponent<engine::Image>().color = Color(0, 0, 0, 0.25f);  // what the pointer hits
  slider.AddComponent<engine::Slider>().SetValueWithoutNotify(0.65f);
  SceneObject& toggle = rt.CreateObject("Demo Toggle");
  widget(toggle, {300.0f, 60.0f}, {150.0f, 30.0f}, {0.0f, 0.5f});
  toggle.AddComponent<engine::Image>().color = Color(0, 0, 0, 0.35f);
  // Holds a reference to the runtime's settings, which must outlive the toggle.
  toggle.AddComponent<engine::Toggle>().onValueChanged.AddListener([&settings](bool on) { settings.fog = on; });
  SceneObject& toggleLabel = rt.CreateObject("Label", &toggle.GetTransform());
  // The toggle covers 300 to 450 on the plan; the text begins at 335, leaving 35 units free on its
  // left.
  widget(toggleLabel, {335.0f, 60.0f}, {110.0f, 30.0f}, {0.0f, 0.5f});
  auto& tl = toggleLabel.AddComponent<engine::Text>();
  tl.text = "Fog";
  tl.fontSize = Px(20);
  tl.alignment = engine::TextAnchor::MiddleLeft;
}

}  // namespace frontend
