#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "frontend/gl_api.h"
#include "frontend/gl_math.h"

namespace engine {
class BoxCollider;
class Camera;
class MeshCollider;
class Runtime;
class WheelCollider;
}  // namespace engine

namespace frontend {

// Draws the physics shapes of the scene as the world: boxes in their renderer's colour,
// triangle meshes coloured by tag, wheels at their visual pose. Seen from
// engine::Camera::Main() with the scene's fog. Needs a current GL 3.3 context.
class SceneRenderer {
 public:
  struct Stats {
    int boxes = 0;
    int meshes = 0;
    int meshTriangles = 0;
    int wheels = 0;
    int triggers = 0;
    bool camera = false;
  };

  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool Init(std::string* error);
  // Frees the GL objects; the context must still be current.
  void Shutdown();
  // Clears the bound framebuffer (camera background) and draws the scene into it.
  void Draw(engine::Runtime& runtime, int width, int height, bool drawTriggers);
  const Stats& LastStats() const { return stats_; }

  // A shape's colour is its renderer's material colour: the renderer on its object,
  // else the first below it, else the nearest above it. Without one: "Road" dark grey,
  // "Wall" brick red, other meshes grass green, other boxes grey. A disabled or
  // invisible renderer hides the shape (false).
  static bool MeshColor(const engine::MeshCollider& mesh, engine::Color& out);

 private:
  struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    std::uint8_t r, g, b, a;
  };
  // A mesh collider's triangles kept on the GPU in local space until they change.
  struct MeshEntry {
    engine::Handle<engine::MeshCollider> collider;
    std::vector<engine::Vec3> vertices;
    std::vector<int> indices;
    engine::Color color;
    GLuint vao = 0, vbo = 0;
    GLsizei vertexCount = 0;
    bool seen = false;
  };

  static void SetupAttributes();
  void AddBox(const engine::BoxCollider& box, engine::Color color, std::vector<Vertex>& out);
  void AddWheel(const engine::WheelCollider& wheel, std::vector<Vertex>& out);
  static void AddTriangle(std::vector<Vertex>& out, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Color color);
  MeshEntry& MeshFor(engine::MeshCollider& mesh, engine::Color color);
  void UploadDynamic(const std::vector<Vertex>& vertices, GLuint vao, GLuint vbo, size_t& capacity);
  void SetUniforms(const Mat4& model, engine::Quat rotation, engine::Vec3 scale);

  GLuint program_ = 0;
  GLint uModel_ = -1, uViewProj_ = -1, uNormalMat_ = -1, uLightDir_ = -1, uAmbient_ = -1, uCameraPos_ = -1,
        uFogMode_ = -1, uFogColor_ = -1, uFogParams_ = -1, uAlpha_ = -1;
  GLuint dynamicVao_ = 0, dynamicVbo_ = 0, triggerVao_ = 0, triggerVbo_ = 0;
  size_t dynamicCapacity_ = 0, triggerCapacity_ = 0;

  // Reused every frame so drawing allocates nothing once warm.
  std::vector<Vertex> opaque_;
  std::vector<Vertex> translucent_;
  std::vector<engine::BoxCollider*> boxes_;
  std::vector<engine::MeshCollider*> meshes_;
  std::vector<engine::WheelCollider*> wheels_;
  std::vector<MeshEntry> meshCache_;
  Stats stats_;
};

}  // namespace frontend
