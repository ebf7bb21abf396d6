/*
 * Two kinds of repeatable 2-D noise, neither keeping any state between calls. Both split a point
 * into a lattice cell and a fraction, get one value per cell corner and blend the four with a
 * smoothed fraction. The gradient kind looks its corners up in a fixed permutation table and takes
 * no seed. The value kind hashes wrapped corner coordinates with a seed, so its period is the
 * caller's choice.
 */
#include "engine/core/noise.h"

#include <cmath>
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

namespace {
// Ken Perlin's reference permutation, so the field matches the classic one.
constexpr uint8_t kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,
    142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252,
    219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,
    175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230,
    220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209,
    76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186,
    3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,
    227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,
    221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178,
    185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,
    145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,
    45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,
    215, 61,  156, 180};

// The mask lets callers pass sums beyond the table: the neighbour of cell 255 is 256, which reads
// entry 0, so the field joins up there.
int Perm(int i) { return kPerm[i & 255]; }

// Eight gradient directions; the diagonals make the range reach the full -1..1.
float Grad(int hash, float x, float y) {
  // Only the low three bits pick the direction; x and y are offsets from the corner, so the result
  // is 0 at the corner itself.
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

// 6t^5 - 15t^4 + 10t^3: zero first and second derivative at the lattice, so no creases.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Lattice cell index mod 256, safe for any finite float (no int overflow on huge inputs).
int Cell(float floored) { return static_cast<int>(floored - 256.0f * std::floor(floored / 256.0f)) & 255; }
}  // namespace

float PerlinNoise(float x, float y) {
  // NaN or infinity has no cell, so it gets the middle value.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  float fx = std::floor(x), fy = std::floor(y);
  int xi = Cell(fx), yi = Cell(fy);
  float xf = x - fx, yf = y - fy;
  float u = Fade(xf), v = Fade(yf);

  // Hashing x before adding y makes the corner value depend on the order of the coordinates.
  int a = Perm(xi) + yi, b = Perm(xi + 1) + yi;
  float n00 = Grad(Perm(a), xf, yf);
  float n10 = Grad(Perm(b), xf - 1.0f, yf);
  float n01 = Grad(Perm(a + 1), xf, yf - 1.0f);
  float n11 = Grad(Perm(b + 1), xf - 1.0f, yf - 1.0f);

  float n = LerpUnclamped(LerpUnclamped(n00, n10, u), LerpUnclamped(n01, n11, u), v);
  // Maps -1..1 to 0..1: on a lattice point n is 0, giving 0.5. The clamp absorbs rounding.
  return Clamp01(0.5f * (n + 1.0f));
}

namespace {
std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}
}  // namespace

namespace {
// The second % handles negatives: -1 with period 8 gives -1, then 7, then 7. The period must be
// above zero.
std::uint32_t Wrap(int v, int period) { return static_cast<std::uint32_t>(((v % period) + period) % period); }
float HashWrapped(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  // The low 24 bits fit a float exactly, so both 0 and 1 can come out.
  return static_cast<float>(Mix(x * 73856093u ^ y * 19349663u ^ seed) & 0xffffffu) / 16777215.0f;
}
}  // namespace

float LatticeHash(int x, int y, int period, std::uint32_t seed) { return HashWrapped(Wrap(x, period), Wrap(y, period), seed); }

float TiledNoise(float x, float y, int period, std::uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float tx = x - static_cast<float>(ix), ty = y - static_cast<float>(iy);
  // Smoothstep flattens the slope at cell edges: 0.25 becomes 0.15625, while 0.5 stays.
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  // The cell's corners wrapped once (a texture's worth of samples wants it quick).
  const std::uint32_t x0 = Wrap(ix, period), y0 = Wrap(iy, period);
  // The last cell blends back into the first: with period 8, x = 7.5 mixes columns 7 and 0
  // equally.
  const std::uint32_t x1 = static_cast<int>(x0) + 1 == period ? 0u : x0 + 1, y1 = static_cast<int>(y0) + 1 == period ? 0u : y0 + 1;
  const float a = Lerp(HashWrapped(x0, y0, seed), HashWrapped(x1, y0, seed), tx);
  const float b = Lerp(HashWrapped(x0, y1, seed), HashWrapped(x1, y1, seed), tx);
  return Lerp(a, b, ty);
}

}  // namespace engine
