/*
 * Helpers that keep tests apart from each other: private directories, a forked child for work that
 * may crash or change process limits, and write failures on demand.
 */
#include "runtime_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <random>

namespace testing_support {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  auto base = std::filesystem::temp_directory_path();
  path_ = base / ("drift-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -2;
  // _exit skips the exit handlers and buffered output that the fork copied from the parent.
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void LimitFileSize(rlim_t size) {
  // With the signal ignored, a write past the limit returns EFBIG instead of killing the process.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{size, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace testing_support
