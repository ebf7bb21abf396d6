/*
 * Builds the character selection screen: an event system, one canvas, the character store on its
 * left and a car kit panel on its right. The kit draws its own wing icons and livery textures
 * pixel by pixel. It then hands the wings to an r_AttachmentManager and the swatch, wings and
 * textures to an r_CamoGunManager, both on the "Spoiler" object. The objects have to exist before
 * those two components are filled in, because they receive pointers to them.
 */
#include "content/scenes/character_selection_scene.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/scenes/character_store_panel.h"
#include "content/ui/ui_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_2d.h"
#include "engine/scene/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "game/progression/r_attachment_manager.h"
#include "game/progression/r_camo_gun_manager.h"
#include "game/state/scene_names.h"

namespace content {

namespace {

using engine::Color;
using engine::SceneObject;

// The kit is 520 wide around this centre, so it covers 1370 to 1890 and stays clear of the store
// panel, which ends at 1320.
constexpr float kKitX = 1630.0f;
constexpr int kTex = 64;

// A wing seen from behind: a blade of the given height on posts of the given height.
std::shared_ptr<engine::Sprite> WingIcon(const std::string& name, float blade, float posts) {
  auto tex = std::make_shared<engine::Texture2D>("wing_" + name, kTex, kTex, true, Color::Clear());
  const Color body(0.85f, 0.86f, 0.9f, 1.0f);
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x) {
      // Samples at pixel centres, with v growing upwards. For "GT Wing" (blade 0.14, posts 0.55)
      // the blade fills rows 35 to 43 and the posts fill the rows below it. "Duck Tail" has posts
      // of 0, and since v starts above 0 it gets none.
      const float u = (x + 0.5f) / kTex, v = (y + 0.5f) / kTex;
      const bool bladePart = v > posts && v < posts + blade && u > 0.05f && u < 0.95f;
      const bool post = v <= posts && (std::fabs(u - 0.3f) < 0.04f || std::fabs(u - 0.7f) < 0.04f);
      if (bladePart || post) tex->SetPixel(x, y, body);
    }
  return engine::Sprite::Create(tex, engine::Rect(0, 0, kTex, kTex), name);
}

// A livery pattern: every pixel from `paint(u, v)`.
template <class Fn>
std::shared_ptr<engine::Texture2D> Livery(const std::string& name, Fn paint) {
  auto tex = std::make_shared<engine::Texture2D>("livery_" + name, kTex, kTex);
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x) tex->SetPixel(x, y, paint((x + 0.5f) / kTex, (y + 0.5f) / kTex));
  return tex;
}

// The car kit: a rear wing chosen with G and a livery chosen with Q, both remembered.
void BuildCarKit(engine::Scene& scene, SceneObject& canvas) {
  engine::Transform* c = &canvas.GetTransform();
  UiPanel(scene, "CarKit", c, {kKitX, 560.0f}, {520.0f, 760.0f}, Color(0.05f, 0.06f, 0.09f, 0.85f)).raycastTarget =
      false;
  UiLabel(scene, "CarKitTitle", c, {kKitX, 900.0f}, {480.0f, 60.0f}, "CAR KIT", 40);

  SceneObject& spoiler = scene.CreateObject("Spoiler", c);
  SceneObject& wings = scene.CreateObject("Wings", &spoiler.GetTransform());
  struct Wing {
    const char* name;
    float blade, posts;
  };
  // The three wings are built on the same spot, each with its name label as a child so that the
  // label goes with its wing.
  for (const Wing& w : {Wing{"Low Wing", 0.18f, 0.15f}, Wing{"Duck Tail", 0.35f, 0.0f}, Wing{"GT Wing", 0.14f, 0.55f}}) {
    engine::Image& image = UiPanel(scene, w.name, &wings.GetTransform(), {kKitX, 720.0f}, {300.0f, 200.0f},
                                   Color::White(), WingIcon(w.name, w.blade, w.posts));
    image.raycastTarget = false;
    UiLabel(scene, "Name", &image.GetTransform(), {kKitX, 600.0f}, {300.0f, 40.0f}, w.name, 28);
  }

  engine::Image& swatch = UiPanel(scene, "Livery", &spoiler.GetTransform(), {kKitX, 450.0f}, {300.0f, 160.0f},
                                  Color::White());
  swatch.raycastTarget = false;
  auto& livery = swatch.GetSceneObject().AddComponent<engine::MeshRenderer>();
  livery.material = engine::Material::Create("Kit Livery");
  // The swatch shows the renderer's own material (its shared one from now on), which the camo selector paints.
  livery.OwnMaterial();
  // Read after OwnMaterial, so that the image and the renderer hold the same material; taken
  // earlier, it could miss what is painted on the renderer.
  swatch.material = livery.material;
  UiLabel(scene, "Keys", c, {kKitX, 300.0f}, {480.0f, 40.0f}, "G  next wing     Q  next livery", 28);

  auto& attachments = spoiler.AddComponent<game::r_AttachmentManager>();
  attachments.m_WeaponParent = &spoiler.GetTransform();
  attachments.m_AttachmentsParent = &wings.GetTransform();

  auto& camo = spoiler.AddComponent<game::r_CamoGunManager>();
  camo.m_WeaponParent = &spoiler.GetTransform();
  camo.gunMeshes = {&livery};
  // Copies the children present at this moment, one group per wing, so it must follow the loop
  // that creates them.
  for (engine::Transform* wing : wings.GetTransform().Children()) camo.m_AttachmentsCamo.push_back({wing});
  const Color red(0.8f, 0.1f, 0.1f, 1.0f), white(0.95f, 0.95f, 0.95f, 1.0f), dark(0.12f, 0.12f, 0.14f, 1.0f);
  // The stripe is white where u is within 0.08 of the middle, which is columns 27 to 36 of 64. The
  // checker has 8 by 8 cells of 8 pixels: cell (0, 0) has an even sum and is dark, cell (1, 0) is
  // white.
  camo._textures = {
      Livery("Plain", [=](float, float) { return red; }),
      Livery("Stripes", [=](float u, float) { return std::fabs(u - 0.5f) < 0.08f ? white : red; }),
      Livery("Checker", [=](float u, float v) { return (int(u * 8) + int(v * 8)) % 2 ? white : dark; }),
  };
}

}  // namespace

// The store's navigation button is labelled "GARAGE" and loads the menu scene; the final true also
// marks it as the back target.
void BuildCharacterSelectionScene(engine::Scene& scene) {
  AddEventSystem(scene);
  SceneObject& canvas = scene.CreateObject("Canvas");
  BuildCharacterStore(canvas, {"GARAGE", game::scenes::kMenu, true});
  BuildCarKit(scene, canvas);
}

}  // namespace content
