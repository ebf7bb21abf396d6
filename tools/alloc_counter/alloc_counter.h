#pragma once
// Linking this in replaces the global operator new/delete with malloc-based ones
// that count every allocation, for benchmarks and tests that hold a hot path to
// "no allocation in steady state".

namespace alloc_counter {

// Allocations made so far by this process (all threads).
long Count();

}  // namespace alloc_counter
