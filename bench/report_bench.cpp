// Races per second of `drift report` against the number of jobs: the report's
// races are separate processes, so the speed-up should follow the cores.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path drift = fs::canonical("/proc/self/exe").parent_path() / "drift";
  const int races = argc > 1 ? std::atoi(argv[1]) : 4;  // seeds per AI level, on the first level
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int total = races * 4;
  const fs::path out = fs::temp_directory_path() / ("report_bench_" + std::to_string(getpid()));
  std::vector<int> jobs = {1, 2, 4, 8};
  while (!jobs.empty() && jobs.back() >= cores) jobs.pop_back();
  jobs.push_back(cores);
  double single = 0.0, speedUp = 0.0;
  for (int j : jobs) {
    // Our own paths and numbers only.
    const std::string command = "'" + drift.string() + "' report --level 0 --races " + std::to_string(races) +
                                " --jobs " + std::to_string(j) + " --out '" + out.string() + "' > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "report_bench: %s failed\n", command.c_str());
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perSecond = total / seconds;
    if (j == 1) single = perSecond;
    speedUp = perSecond / single;
    std::printf("%d races at %d jobs: %.2f s, %.2f races per second, speed-up %.2f (%.2f x jobs)\n", total, j, seconds,
                perSecond, speedUp, speedUp / j);
  }
  std::error_code ec;
  fs::remove_all(out, ec);
  std::printf("report speed-up at %d jobs: %.2f\n", cores, speedUp);
  return 0;
}
