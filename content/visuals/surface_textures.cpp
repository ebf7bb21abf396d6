#include "content/visuals/surface_textures.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/noise.h"
#include "engine/render/texture_2d.h"

namespace content {

namespace {

constexpr int kSize = 256;  // texels a side; the renderer repeats them every 4 m

// Smooth noise 0..1 with `cells` lattice cells across the tile, so it tiles.
float Noise(int px, int py, int cells, std::uint32_t seed) {
  const float scale = static_cast<float>(cells) / kSize;
  return engine::TiledNoise(static_cast<float>(px) * scale, static_cast<float>(py) * scale, cells, seed);
}
// Octaves from `cells` up, each twice as fine and half as strong: -0.5..0.5.
float Fractal(int px, int py, int cells, int octaves, std::uint32_t seed) {
  float sum = 0.0f, weight = 0.5f, total = 0.0f;
  for (int o = 0; o < octaves; ++o, cells *= 2, weight *= 0.5f) {
    sum += weight * Noise(px, py, cells, seed + static_cast<std::uint32_t>(o) * 101u);
    total += weight;
  }
  return sum / total - 0.5f;
}
float Grain(int px, int py, std::uint32_t seed) { return engine::LatticeHash(px, py, kSize, seed) - 0.5f; }

engine::Color Grey(float v) {
  v = engine::Clamp01(v);
  return {v, v, v, 1.0f};
}

std::shared_ptr<engine::Texture2D> Make(const char* name, engine::Color (*texel)(int, int)) {
  auto texture = std::make_shared<engine::Texture2D>(name, kSize, kSize);
  std::vector<engine::Color> pixels(static_cast<size_t>(kSize) * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] = texel(x, y);
  texture->SetPixels(pixels);
  return texture;
}

// Fine stones in the tar, a few light chips, and worn, patched stretches.
engine::Color Asphalt(int x, int y) {
  float v = 0.5f + 0.2f * Grain(x, y, 11u) + 0.16f * Fractal(x, y, 4, 3, 12u);
  if (engine::LatticeHash(x, y, kSize, 13u) > 0.97f) v += 0.18f;
  const float stain = Fractal(x, y, 2, 2, 14u);
  if (stain > 0.16f) v -= 0.35f * (stain - 0.16f);
  return Grey(v);
}

// Clumps of lighter and darker blades, a little yellower where it is light.
engine::Color Grass(int x, int y) {
  const float clump = Fractal(x, y, 8, 3, 21u), blade = Grain(x, y, 22u);
  const float v = 0.5f + 0.22f * clump + 0.16f * blade;
  return {engine::Clamp01(v + 0.06f * clump), engine::Clamp01(v), engine::Clamp01(v - 0.05f * clump), 1.0f};
}

// Fine grain in wind ripples.
engine::Color Sand(int x, int y) {
  const float bend = 10.0f * Fractal(x, y, 4, 2, 31u);
  const float ripple = std::sin((static_cast<float>(x + y) + bend) * 2.0f * engine::kPi * 8.0f / kSize);
  return Grey(0.5f + 0.05f * ripple + 0.08f * Grain(x, y, 32u) + 0.08f * Fractal(x, y, 4, 2, 33u));
}

// Slabs with dark joints every 2 m, mottled.
engine::Color Concrete(int x, int y) {
  float v = 0.5f + 0.06f * Grain(x, y, 41u) + 0.1f * Fractal(x, y, 4, 3, 42u);
  if (x % (kSize / 2) < 2 || y % (kSize / 2) < 2) v -= 0.14f;
  return Grey(v);
}

}  // namespace

const std::shared_ptr<engine::Texture2D>& SurfaceTexture(Surface kind) {
  static const std::array<std::shared_ptr<engine::Texture2D>, 4> made = {
      Make("Asphalt", Asphalt), Make("Grass", Grass), Make("Sand", Sand), Make("Concrete", Concrete)};
  return made[static_cast<size_t>(kind)];
}

}  // namespace content
