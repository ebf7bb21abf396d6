// Attachment and camo selectors: defaults, loading, and the G and Q keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_2d.h"
#include "game/progression/r_attachment_manager.h"
#include "game/progression/r_camo_gun_manager.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"

namespace {

namespace keys = game::keys;
using engine::KeyCode;

// Builds weapons in code and drives their selectors through the store and simulated keys. The two
// references are bound when the fixture is constructed, after the base class has made the runtime.
class SelectorTest : public testing_support::RuntimeTest {
 protected:
  engine::Input& input = runtime.Service<engine::Input>();
  engine::Store& store = runtime.GetStore();

  // A weapon with three attachment children, "Scope", "Silencer" and "Grip".
  struct Weapon {
    // The runtime owns these objects, so a Weapon must not be used once its object has been
    // destroyed.
    engine::SceneObject* weapon;
    std::vector<engine::SceneObject*> children;
  };
  Weapon MakeWeapon(const std::string& name = "Rifle") {
    Weapon w{&Create(name), {}};
    engine::SceneObject& holder = Create("Attachments", &w.weapon->GetTransform());
    for (const char* child : {"Scope", "Silencer", "Grip"}) w.children.push_back(&Create(child, &holder.GetTransform()));
    return w;
  }
  // The two indices are separate: defaultIndex is what a weapon without a saved choice gets,
  // stepIndex is where the G key starts counting. The scope delays the component's set-up until
  // the fields below are assigned.
  game::r_AttachmentManager& AddAttachments(Weapon& w, int defaultIndex, int stepIndex = 0, bool withHolder = true) {
    engine::Runtime::BuildScope scope(runtime);
    auto& m = w.weapon->AddComponent<game::r_AttachmentManager>();
    m.m_WeaponParent = &w.weapon->GetTransform();
    if (withHolder) m.m_AttachmentsParent = w.children[0]->GetTransform().Parent();
    m.m_DefaultAttachment = defaultIndex;
    m.m_AttachmentIndex = stepIndex;
    return m;
  }
  // Joins the names of the active children in creation order, so "Scope,Grip" would mean that two
  // are shown and an empty string that none is.
  std::string ShownChildren(const Weapon& w) const {
    std::string shown;
    for (auto* c : w.children)
      if (c->ActiveSelf()) shown += (shown.empty() ? "" : ",") + c->Name();
    return shown;
  }
  // A full key stroke over two frames. The frame in between lets the selector see the key held
  // before it goes up; one call makes one step.
  void Release(KeyCode key) {
    input.PressKey(key);
    Frames(1);
    input.ReleaseKey(key);
    Frames(1);
  }
};

// With three children the valid defaults are 0 to 2. For 3 and -1 nothing is saved and every child
// is hidden.
TEST_F(SelectorTest, NewWeaponSavesAndShowsItsDefaultAttachment) {
  struct Case {
    int defaultIndex;
    const char* saved;  // nullptr: nothing saved
    const char* shown;
  };
  const Case cases[] = {{1, "Silencer", "Silencer"}, {0, "Scope", "Scope"}, {3, nullptr, ""}, {-1, nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.defaultIndex);
    // A saved choice wins over the default, so the one left by the case before has to go first.
    store.DeleteAll();
    Weapon w = MakeWeapon();
    AddAttachments(w, c.defaultIndex);
    Frames(1);
    const std::string key = keys::SelectedAttachment("Rifle");
    EXPECT_EQ(store.HasKey(key), c.saved != nullptr);
    if (c.saved) {
      EXPECT_EQ(store.GetString(key), c.saved);
    }
    EXPECT_EQ(ShownChildren(w), c.shown);
    runtime.Destroy(*w.weapon);
    Frames(1);
  }
}

// The saved "Grip" is child 2, but the step index is 0, so the first G shows child 0 + 1,
// "Silencer". Stepping on from "Grip" would have wrapped to "Scope". Two more strokes go to "Grip"
// and then round to "Scope".
TEST_F(SelectorTest, KeyGStepsFromTheEditorIndexNotFromTheLoadedChild) {
  store.SetString(keys::SelectedAttachment("Rifle"), "Grip");
  Weapon w = MakeWeapon();
  AddAttachments(w, 0);
  Frames(1);
  EXPECT_EQ(ShownChildren(w), "Grip") << "the saved choice wins over the default";
  Release(KeyCode::G);
  EXPECT_EQ(ShownChildren(w), "Silencer");
  EXPECT_EQ(store.GetString(keys::SelectedAttachment("Rifle")), "Silencer");
  Release(KeyCode::G);
  Release(KeyCode::G);
  EXPECT_EQ(ShownChildren(w), "Scope") << "after the last comes the first";
  Release(KeyCode::Q);
  EXPECT_EQ(ShownChildren(w), "Scope") << "Q is the camo selector's key";
}

// The key is made from the weapon's name. The first weapon saves "Grip" in its frame, before the
// second gets its selector, so the second's default of 0 is not used.
TEST_F(SelectorTest, WeaponsOfOneNameShareTheirChoice) {
  Weapon a = MakeWeapon("Rifle");
  Weapon b = MakeWeapon("Rifle");
  AddAttachments(a, 2);
  Frames(1);
  AddAttachments(b, 0);  // finds the choice of the first and keeps it
  Frames(1);
  EXPECT_EQ(ShownChildren(b), "Grip");
}

// The weapon parent is set and only the holder is missing, which is enough for the selector to
// disable itself. All three children stay active, as they were created.
TEST_F(SelectorTest, AttachmentSelectorWithoutItsParentsDoesNothing) {
  Weapon w = MakeWeapon();
  auto& m = AddAttachments(w, 1, 0, /*withHolder=*/false);
  Frames(1);
  EXPECT_FALSE(m.Enabled());
  Release(KeyCode::G);
  EXPECT_FALSE(store.HasKey(keys::SelectedAttachment("Rifle")));
  EXPECT_EQ(ShownChildren(w), "Scope,Silencer,Grip");
}

// Two meshes share one material but only one of them is a camo mesh, so painting the shared
// material instead of a copy would show up on the other.
class CamoTest : public SelectorTest {
 protected:
  std::vector<std::shared_ptr<engine::Texture2D>> textures = {
      std::make_shared<engine::Texture2D>("Desert", 4, 4), std::make_shared<engine::Texture2D>("Forest", 4, 4),
      std::make_shared<engine::Texture2D>("Urban", 4, 4)};
  std::shared_ptr<engine::Material> shared = engine::Material::Create("Gun Metal");
  engine::MeshRenderer* body = nullptr;
  engine::MeshRenderer* other = nullptr;  // same material, not a camo mesh

  // Only the first mesh goes into gunMeshes. The step index for the attachment list is not set
  // here, so it keeps the component's initial value.
  game::r_CamoGunManager& AddCamo(Weapon& w, int defaultIndex) {
    engine::Runtime::BuildScope scope(runtime);
    body = &w.weapon->AddComponent<engine::MeshRenderer>();
    body->material = shared;
    other = &Create("Case").AddComponent<engine::MeshRenderer>();
    other->material = shared;
    auto& m = w.weapon->AddComponent<game::r_CamoGunManager>();
    m.m_WeaponParent = &w.weapon->GetTransform();
    m.gunMeshes = {body};
    m._textures = textures;
    for (auto* c : w.children) m.m_AttachmentsCamo.push_back({&c->GetTransform()});
    m.m_DefaultAttachment = defaultIndex;
    return m;
  }
};

// With nothing stored the first texture is painted, then three strokes give 1, 2 and back to 0.
TEST_F(CamoTest, KeyQStepsTheTextureAndSavesEachValue) {
  Weapon w = MakeWeapon();
  auto& m = AddCamo(w, 1);
  Frames(1);
  EXPECT_EQ(ShownChildren(w), "Silencer");
  EXPECT_EQ(m.textureKey(), "Rifle_currentTexture");
  EXPECT_EQ(body->OwnMaterial().mainTexture, textures[0]);
  for (int expected : {1, 2, 0}) {
    Release(KeyCode::Q);
    // The fallback -1 keeps a missing key from passing for the expected 0.
    EXPECT_EQ(store.GetInt(m.textureKey(), -1), expected);
    EXPECT_EQ(body->OwnMaterial().mainTexture, textures[expected]);
  }
  EXPECT_EQ(shared->mainTexture, nullptr) << "the camo goes on the mesh's own copy";
  EXPECT_EQ(other->material->mainTexture, nullptr);
  // This step lands on "Silencer" again; a step on from the loaded "Silencer" would have shown
  // "Grip".
  m.ChangeAttachmentCamo();
  EXPECT_EQ(ShownChildren(w), "Silencer") << "the camo list steps from its editor index too";
  EXPECT_EQ(store.GetString(keys::SelectedAttachment("Rifle")), "Silencer");
}

// Index 7 does not exist among three textures. The selector falls back to entry 0 and also counts
// on from there, so the next Q stores 1.
TEST_F(CamoTest, StoredTextureOutsideTheTexturesPaintsTheFirstWithAnError) {
  store.SetInt(keys::CurrentTexture("Rifle"), 7);
  Weapon w = MakeWeapon();
  AddCamo(w, 0);
  Frames(1);
  EXPECT_EQ(body->OwnMaterial().mainTexture, textures[0]);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Stored index 7 of \"Rifle_currentTexture\" is outside its 3 entries; showing entry 0"));
  Release(KeyCode::Q);
  EXPECT_EQ(store.GetInt(keys::CurrentTexture("Rifle")), 1);
}

}  // namespace
