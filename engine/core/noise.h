#pragma once
#include <cstdint>

namespace engine {

// Classic 2-D gradient (Perlin) noise in 0..1; 0.5 on integer lattice points.
// Smooth, deterministic, repeats every 256 units, allocates nothing.
float PerlinNoise(float x, float y);

// 0..1 for a lattice point, the same every `period` points in x and y.
float LatticeHash(int x, int y, int period, std::uint32_t seed);
// Value noise in 0..1, smooth between lattice points, repeating every `period` cells in x
// and y: a texture tile made of it has no seams.
float TiledNoise(float x, float y, int period, std::uint32_t seed);

}  // namespace engine
