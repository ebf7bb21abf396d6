// Under libFuzzer: the harness's seeds go into the corpus folder named by
// $DRIFT_FUZZ_CORPUS before the run reads it, so the fuzzer starts from whole files.
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* corpus = std::getenv("DRIFT_FUZZ_CORPUS");
  if (!corpus || !*corpus) return 0;
  int n = 0;
  for (const std::string& seed : FuzzSeeds())
    std::ofstream(std::string(corpus) + "/seed-" + std::to_string(n++), std::ios::binary) << seed;
  return 0;
}
