#pragma once
// A loader under fuzzing: libFuzzer's entry point, and the whole inputs its run starts
// from (also what the plain driver mutates when built without libFuzzer).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
std::vector<std::string> FuzzSeeds();
