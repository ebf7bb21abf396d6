#include <cstdio>
#include <cstring>
#include <string>

static int Usage() {
  std::fputs(
      "usage: drift race [--level N] [--laps L] [--seed S] [--store PATH] [--json]\n"
      "       drift menu-demo [--store PATH]\n",
      stderr);
  return 2;
}

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) return Usage();
  return Usage();
}
