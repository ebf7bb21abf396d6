#pragma once

namespace engine {

// Classic 2-D gradient (Perlin) noise in 0..1; 0.5 on integer lattice points.
// Smooth, deterministic, repeats every 256 units, allocates nothing.
float PerlinNoise(float x, float y);

}  // namespace engine
