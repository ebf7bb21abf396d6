/*
 * Checks that textures, sprites and materials are found by name and shared between callers. A
 * texture is registered with a factory that first runs when a load asks for it, and a sprite is
 * laid over the loaded texture. A material is made on the first ask for its name and handed out as
 * it stands afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/material.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/sprite.h"
#include "runtime_fixture.h"

namespace {

class ResourcesTest : public testing_support::RuntimeTest {};

TEST_F(ResourcesTest, TexturesAreMadeOnceAndSharedByName) {
  engine::Resources& res = runtime.GetResources();
  int made = 0;
  res.AddTexture("dot", [&made] {
    ++made;
    return std::make_shared<engine::Texture2D>("dot", 8, 4);
  });
  EXPECT_EQ(made, 0) << "made on first load, not when registered";
  auto sprite = res.LoadSprite("dot");
  ASSERT_TRUE(sprite && sprite->texture);
  EXPECT_EQ(sprite->name, "dot");
  EXPECT_EQ(sprite->rect, engine::Rect(0, 0, 8, 4)) << "the sprite covers the whole texture";
  // Compares the shared pointers, so a second sprite with equal fields would fail.
  EXPECT_EQ(res.LoadSprite("dot"), sprite);
  EXPECT_EQ(res.LoadTexture("dot"), sprite->texture);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesTest, UnknownOrFailedTexturesAreLoggedAndNull) {
  engine::Resources& res = runtime.GetResources();
  // A registered factory can itself fail by returning null; the load then gives null and one log
  // line, just as for a name nobody registered.
  res.AddTexture("broken", [] { return std::shared_ptr<engine::Texture2D>(); });
  EXPECT_EQ(res.LoadSprite("missing"), nullptr);
  EXPECT_EQ(res.LoadTexture("broken"), nullptr);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_NE(log.Lines()[0].text.find("missing"), std::string::npos);
  EXPECT_NE(log.Lines()[1].text.find("broken"), std::string::npos);
}

TEST_F(ResourcesTest, MaterialsAreSharedByNameAndKeepTheirChanges) {
  engine::Resources& res = runtime.GetResources();
  // The colour counts only when the name is new; later asks may pass another one without effect.
  auto paint = res.OwnMaterial("Nova Paint", engine::Color::Red());
  EXPECT_EQ(paint->name, "Nova Paint");
  EXPECT_EQ(paint->color, engine::Color::Red());
  paint->color = engine::Color::Blue();
  // A later ask (another car of the template) gets the same asset as it is now.
  auto again = res.OwnMaterial("Nova Paint", engine::Color::Green());
  EXPECT_EQ(again, paint);
  EXPECT_EQ(again->color, engine::Color::Blue());
  EXPECT_NE(res.OwnMaterial("Kuro Paint"), paint);
}

}  // namespace
