/*
 * Checks how texture pixels are read, filtered, written and refused. Most tests start from the
 * same 2x2 texture, whose red channel encodes the pixel's position, so a sampled red value tells
 * which pixels went into it and how strongly. A parameterized table covers bilinear filtering;
 * single tests cover clamped reads, unreadable and empty textures, render targets and the texture
 * a UI surface shows. Refusals are read back from a log capture made at the start of the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/texture_image.h"
#include "runtime_fixture.h"

namespace {

using engine::Color;
using engine::Texture2D;

// 2x2 texture whose red channel tells the pixel: r = x + 2y.
Texture2D Checker(bool readable = true) {
  Texture2D t("checker", 2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) t.SetPixel(x, y, Color(static_cast<float>(x + 2 * y), 0.5f, 0, 1));
  // Set last, because an unreadable texture refuses SetPixel and the fill above would be lost.
  t.SetReadable(readable);
  return t;
}

struct BilinearCase {
  float u, v;
  float red;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing case by its uv instead
// of as raw bytes.
void PrintTo(const BilinearCase& c, std::ostream* os) { *os << "uv " << c.u << "," << c.v; }

class TextureBilinear : public ::testing::TestWithParam<BilinearCase> {};

TEST_P(TextureBilinear, FiltersBetweenPixelCentresAndClampsAtEdges) {
  const BilinearCase& c = GetParam();
  Texture2D t = Checker();
  Color got = t.GetPixelBilinear(c.u, c.v);
  EXPECT_FLOAT_EQ(got.r, c.red) << "u=" << c.u << " v=" << c.v;
  EXPECT_FLOAT_EQ(got.g, 0.5f);
  EXPECT_FLOAT_EQ(got.a, 1.0f);
}

// Pixel centres lie at 0.25 and 0.75, so a coordinate u falls at pixel position u * 2 - 0.5. For
// (0.5, 0.625) that gives x = 0.5 and y = 0.75, and red = 0.5 + 2 * 0.75 = 2.
INSTANTIATE_TEST_SUITE_P(
    TwoByTwo, TextureBilinear,
    ::testing::Values(
        // Pixel centres give the pixel itself.
        BilinearCase{0.25f, 0.25f, 0}, BilinearCase{0.75f, 0.25f, 1}, BilinearCase{0.25f, 0.75f, 2},
        BilinearCase{0.75f, 0.75f, 3},
        // Between centres.
        BilinearCase{0.5f, 0.5f, 1.5f}, BilinearCase{0.5f, 0.25f, 0.5f}, BilinearCase{0.25f, 0.5f, 1.0f},
        BilinearCase{0.375f, 0.25f, 0.25f}, BilinearCase{0.5f, 0.625f, 2.0f},
        // Outside the outer centres the edge repeats.
        BilinearCase{0.0f, 0.0f, 0}, BilinearCase{1.0f, 1.0f, 3}, BilinearCase{0.1f, 0.75f, 2},
        BilinearCase{-5.0f, 0.25f, 0}, BilinearCase{7.0f, 0.75f, 3}, BilinearCase{0.5f, -1e9f, 0.5f},
        BilinearCase{1e9f, 1e9f, 3}));

TEST(Texture, GetPixelClampsAndSetPixelRefusesOutside) {
  engine::Log::Capture log;
  Texture2D t = Checker();
  EXPECT_FLOAT_EQ(t.GetPixel(-3, 0).r, 0);
  // Clamps to pixel (1, 1), whose red is 1 + 2 * 1 = 3.
  EXPECT_FLOAT_EQ(t.GetPixel(5, 9).r, 3);
  EXPECT_FALSE(t.SetPixel(2, 0, Color::Red()));
  // One line for the three calls above: clamped reads stay silent and only the refused write is
  // reported.
  EXPECT_EQ(log.Lines().size(), 1u);
  std::vector<Color> pixels;
  ASSERT_TRUE(t.GetPixels(pixels));
  ASSERT_EQ(pixels.size(), 4u);
  EXPECT_FLOAT_EQ(pixels[1].r, 1) << "row by row from the bottom";
  EXPECT_FLOAT_EQ(pixels[2].r, 2);
}

TEST(Texture, AnUnreadableTextureRefusesEveryAccess) {
  const std::string expected =
      "Texture 'checker' is not readable, the texture memory can not be accessed from scripts. You can make the "
      "texture readable in the Texture Import Settings.";
  engine::Log::Capture log;
  Texture2D t = Checker(/*readable=*/false);

  // Starts with one element, so a refused GetPixels that cleared or resized its output would be
  // noticed.
  std::vector<Color> pixels{Color::Red()};
  std::string error;
  EXPECT_FALSE(t.GetPixels(pixels, &error));
  EXPECT_EQ(error, expected);
  EXPECT_EQ(pixels.size(), 1u) << "the output is left alone";
  EXPECT_EQ(t.GetPixelBilinear(0.75f, 0.75f), Color::Clear());
  EXPECT_EQ(t.GetPixel(1, 1), Color::Clear());
  EXPECT_FALSE(t.SetPixel(0, 0, Color::Red()));
  // GetPixels, GetPixelBilinear, GetPixel and SetPixel make the four; handing the message back
  // through error does not replace logging it.
  EXPECT_EQ(log.Count(expected), 4) << "each refusal is logged";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, expected));

  t.SetReadable(true);
  EXPECT_FLOAT_EQ(t.GetPixelBilinear(0.75f, 0.75f).r, 3) << "the pixels were kept";
}

TEST(Texture, AnEmptyTextureSamplesClear) {
  engine::Log::Capture log;
  // One zero dimension is enough to leave no pixel to clamp to, so both reads have to fall back to
  // clear.
  Texture2D t("empty", 0, 4);
  EXPECT_EQ(t.Width(), 0);
  EXPECT_EQ(t.GetPixelBilinear(0.5f, 0.5f), Color::Clear());
  EXPECT_EQ(t.GetPixel(0, 0), Color::Clear());
}

// A camera's picture lives with the frontend: game code can show it, never read it.
TEST(Texture, ARenderTextureHoldsNoPixelsAndRefusesThemEvenWhenMadeReadable) {
  engine::Log::Capture log;
  auto target = engine::RenderTexture::Create("Mirror", 256, 128);
  EXPECT_EQ(target->Width(), 256);
  EXPECT_EQ(target->Height(), 128);
  EXPECT_FALSE(target->IsReadable());
  EXPECT_EQ(target->GetPixel(3, 3), Color::Clear());
  target->SetReadable(true);
  EXPECT_FALSE(target->SetPixel(3, 3, Color::Red()));
  EXPECT_EQ(target->GetPixelBilinear(0.5f, 0.5f), Color::Clear());
}

TEST(Texture, ASurfaceShowsTheCameraTargetThroughItsMaterialTinted) {
  auto target = engine::RenderTexture::Create("MiniMap", 128, 128);
  engine::Camera camera;
  camera.targetTexture = target;
  auto material = engine::Material::Create("MiniMap Surface");
  material->mainTexture = camera.targetTexture;
  material->SetColor("_Color", Color(0.5f, 0.5f, 0.5f, 1));
  engine::TextureImage surface;
  surface.material = material;
  surface.color = Color(1, 1, 1, 0.8f);
  EXPECT_EQ(surface.ShownTexture(), target.get());
  // The material's _Color multiplies the surface's own colour channel by channel: 1 * 0.5 for red,
  // green and blue, 0.8 * 1 for alpha.
  EXPECT_EQ(surface.ShownColor(), Color(0.5f, 0.5f, 0.5f, 0.8f));
  auto picture = std::make_shared<Texture2D>("picture", 2, 2);
  surface.texture = picture;
  EXPECT_EQ(surface.ShownTexture(), picture.get()) << "its own texture wins over the material's";
}

}  // namespace
