/*
 * Checks how renderers share a material or take a private copy of it, how a material stores its
 * main colour, which camera counts as the view camera, and how quality levels load their shadow
 * settings. The fixture-based tests build scene objects or fetch services through the runtime,
 * while the plain material test needs neither. Within a test, later expectations rely on state
 * left by earlier steps, so reordering lines changes what is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "runtime_fixture.h"

namespace {

using engine::Color;
using engine::Material;
using engine::MeshRenderer;

class RenderTest : public testing_support::RuntimeTest {
 protected:
  // Stores the pointer without cloning, so two calls with the same material produce two sharers.
  // Null is accepted and leaves the renderer bare.
  MeshRenderer& Renderer(const std::string& name, std::shared_ptr<Material> material) {
    auto& r = Create(name).AddComponent<MeshRenderer>();
    r.material = std::move(material);
    return r;
  }
};

TEST_F(RenderTest, OwnMaterialCopyLeavesTheSharedOneAlone) {
  auto paint = Material::Create("CarPaint");
  paint->SetColor("_EmissionColor", Color::Blue());
  MeshRenderer& a = Renderer("A", paint);
  MeshRenderer& b = Renderer("B", paint);

  Material& own = a.OwnMaterial();
  own.color = Color::Red();
  EXPECT_EQ(paint->color, Color::White());
  EXPECT_EQ(own.GetColor("_EmissionColor"), Color::Blue()) << "the copy starts with the shared values";
  EXPECT_EQ(own.name, "CarPaint (Instance)");
  EXPECT_EQ(a.material.get(), &own) << "the renderer now draws with its copy";
  EXPECT_EQ(&a.OwnMaterial(), &own) << "the copy is made once";
  EXPECT_TRUE(a.HasOwnMaterial());
  EXPECT_FALSE(b.HasOwnMaterial());

  paint->color = Color::Green();
  EXPECT_EQ(b.material->color, Color::Green()) << "changing the shared one reaches every sharer";
  EXPECT_EQ(a.OwnMaterial().color, Color::Red());

  auto other = Material::Create("Glass");
  // Reassigning drops the renderer's hold on its earlier copy, so the reference taken from it must
  // not be used from here on.
  a.material = other;
  EXPECT_FALSE(a.HasOwnMaterial());
  a.OwnMaterial().color = Color::Black();
  EXPECT_EQ(other->color, Color::White()) << "a new shared material gets a new copy";
}

TEST_F(RenderTest, ARendererWithoutMaterialGetsADefaultCopy) {
  MeshRenderer& r = Renderer("Bare", nullptr);
  r.OwnMaterial().color = Color::Yellow();
  ASSERT_TRUE(r.material);
  EXPECT_EQ(r.material->color, Color::Yellow());
}

// The color member and the "_Color" property are one value, written here from both sides. An unset
// property reads as Clear, so only HasProperty tells it apart from one set to Clear.
TEST(Material, MainColourIsTheColorProperty) {
  Material m;
  m.SetColor("_Color", Color::Red());
  EXPECT_EQ(m.color, Color::Red());
  m.color = Color::Blue();
  EXPECT_EQ(m.GetColor("_Color"), Color::Blue());
  EXPECT_TRUE(m.HasProperty("_Color"));
  EXPECT_FALSE(m.HasProperty("_Tint"));
  EXPECT_EQ(m.GetColor("_Tint"), Color::Clear());
  m.SetColor("_Tint", Color::Green());
  m.SetColor("_Tint", Color::Black());
  EXPECT_EQ(m.GetColor("_Tint"), Color::Black());
}

TEST_F(RenderTest, ViewCameraIsTheFirstEnabledOneTagged) {
  auto camera = [&](const std::string& name, bool tagged) -> engine::Camera& {
    auto& o = Create(name);
    if (tagged) o.SetTag("ViewCamera");
    return o.AddComponent<engine::Camera>();
  };
  EXPECT_EQ(engine::Camera::Main(), nullptr);
  engine::Camera& mirror = camera("Mirror", false);
  engine::Camera& chase = camera("Chase", true);
  engine::Camera& replay = camera("Replay", true);
  EXPECT_EQ(engine::Camera::Main(), &chase);
  chase.SetEnabled(false);
  EXPECT_EQ(engine::Camera::Main(), &replay);
  // Deactivating the owning object excludes the camera just as disabling the component does.
  // Mirror is still enabled, but without the tag it can't be chosen, hence null.
  replay.GetSceneObject().SetActive(false);
  EXPECT_EQ(engine::Camera::Main(), nullptr);
  chase.SetEnabled(true);
  EXPECT_EQ(engine::Camera::Main(), &chase);
  // Chase and Mirror are counted; Replay is left out because its object is inactive.
  EXPECT_EQ(engine::Camera::AllCameras().size(), 2u);
  runtime.Destroy(chase.GetSceneObject());
  // Running a frame lets the destruction take effect before the lookup.
  Frames(1);
  EXPECT_EQ(engine::Camera::Main(), nullptr) << "a destroyed camera is gone";
  EXPECT_FLOAT_EQ(mirror.fieldOfView, 60.0f);
  mirror.Render();
  mirror.Render();
  // Only the two explicit calls count; the frame run above adds nothing.
  EXPECT_EQ(mirror.RenderCount(), 2);
}

TEST_F(RenderTest, EachQualityLevelAppliesItsOwnShadowSettings) {
  struct Case {
    const char* name;
    engine::ShadowQuality shadows;
    int cascades;
    float distance;
  };
  // Rows follow level order, because the loop uses one index for both the table and the service.
  const Case cases[] = {{"Very Low", engine::ShadowQuality::Disable, 1, 15},
                        {"Low", engine::ShadowQuality::Disable, 1, 20},
                        {"Medium", engine::ShadowQuality::HardOnly, 1, 20},
                        {"High", engine::ShadowQuality::All, 2, 40},
                        {"Very High", engine::ShadowQuality::All, 2, 70},
                        {"Ultra", engine::ShadowQuality::All, 4, 150}};
  auto& q = runtime.Service<engine::QualitySettings>();
  // Must stop the test on a mismatch, since extra levels would make the loop read past the table.
  ASSERT_EQ(q.LevelCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < q.LevelCount(); ++i) {
    const Case& c = cases[i];
    q.shadowDistance = 999;  // a run-time change is replaced by the level's own value
    // Levels 0, 2 and 4 pass true and the others false, so a flag left over from the previous
    // round would show up.
    q.SetQualityLevel(i, i % 2 == 0);
    EXPECT_EQ(q.QualityLevel(), i);
    EXPECT_EQ(q.Names()[static_cast<size_t>(i)], c.name);
    EXPECT_EQ(q.shadows, c.shadows) << c.name;
    EXPECT_EQ(q.shadowCascades, c.cascades) << c.name;
    EXPECT_FLOAT_EQ(q.shadowDistance, c.distance) << c.name;
    EXPECT_EQ(q.LastApplyExpensiveChanges(), i % 2 == 0);
  }

  // Editing a stored level reaches the active values once that level is applied.
  q.Level(2).shadowCascade2Split = 0.25f;
  q.SetQualityLevel(2);
  EXPECT_FLOAT_EQ(q.shadowCascade2Split, 0.25f);
  q.SetQualityLevel(0);
  EXPECT_FLOAT_EQ(q.shadowCascade2Split, 1.0f / 3.0f) << "levels do not share their settings";
}

TEST_F(RenderTest, AQualityLevelOutsideTheListIsClamped) {
  auto& q = runtime.Service<engine::QualitySettings>();
  q.SetQualityLevel(42);
  EXPECT_EQ(q.QualityLevel(), 5);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Quality level 42 is out of range 0..5; using 5."));
  q.SetQualityLevel(-1);
  EXPECT_EQ(q.QualityLevel(), 0);
  // Level 5 was active before, so this proves that clamping -1 to 0 also loads that level's
  // settings.
  EXPECT_EQ(q.shadows, engine::ShadowQuality::Disable);
}

}  // namespace
