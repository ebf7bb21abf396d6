#pragma once
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace testing_support {

// A fresh directory removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs `body` in a forked child; its return value (0..255), -1 when the child died, -2 when none forked.
int InChild(const std::function<int()>& body);
// The file size limit makes every write fail as on a full disk (EFBIG instead of ENOSPC).
void LimitFileSize(rlim_t size);

// A runtime with a memory store, captured log lines and a fixed frame delta.
class RuntimeTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  engine::Log::Capture log;
  engine::Runtime runtime;

  void Frames(int count, float delta = kFrame) {
    for (int i = 0; i < count; ++i) runtime.Frame(delta);
  }
  // Runs frames until that much game time has passed.
  void RunFor(float seconds, float delta = kFrame) {
    int n = static_cast<int>(seconds / delta + 0.5f);
    Frames(n, delta);
  }
  engine::SceneObject& Create(const std::string& name, engine::Transform* parent = nullptr) {
    return runtime.CreateObject(name, parent);
  }
};

}  // namespace testing_support
