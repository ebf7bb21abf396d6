#pragma once
// A runtime with a large flat road (a triangle mesh: wheel rays against huge boxes are
// imprecise) stepped one physics step per frame: where the car tests drive.
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "runtime_fixture.h"

namespace testing_support {

class FlatRoadTest : public RuntimeTest {
 protected:
  static constexpr float kStep = 0.02f;  // one physics step per frame

  void SetUp() override {
    auto& ground = Create("Ground");
    ground.SetTag("Road");
    const float h = 3000.0f;
    ground.AddComponent<engine::MeshCollider>().SetMesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}},
                                                        {0, 2, 1, 0, 3, 2});
  }

  engine::Input& input() { return runtime.Service<engine::Input>(); }
  void Steps(int n) { Frames(n, kStep); }
  void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }
};

}  // namespace testing_support
