#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "frontend/gl_api.h"
#include "frontend/gl_math.h"

namespace engine {
class BoxCollider;
class RenderTexture;
class Texture2D;
class Camera;
class Mesh;
class MeshCollider;
class Runtime;
class WheelCollider;
}  // namespace engine

namespace frontend {

// Draws what the scene holds, seen from engine::Camera::Main(): mesh renderers (one
// instanced draw per distinct mesh, big meshes in pieces by place), lit by the scene's sun
// with a shadow map as the quality settings ask, under a sky, in the scene's fog; skid
// trails and particles in one batch each. A software GL pays for every triangle sent, so
// each pass sends only what it can show: instances and pieces outside the view are left
// out, the shadow pass draws only casters whose shadow can fall in the camera's view, and
// back faces of renderer meshes are culled (RenderSettings::culling off draws it all). Colliders whose look has no mesh are drawn as their shapes: boxes in their
// renderer's colour, triangle meshes coloured by tag, wheels at their visual pose. Needs a
// current GL 3.3 context.
class SceneRenderer {
 public:
  struct Stats {
    int boxes = 0;
    int meshes = 0;
    int meshTriangles = 0;
    int wheels = 0;
    int triggers = 0;
    bool camera = false;
    int drawCalls = 0;
    int triangles = 0;       // every pass, shadows included
    int shadowTriangles = 0; // of which the shadow pass
    int shadowCasters = 0;   // instances (or pieces of a big mesh) drawn into the shadow map
    int instances = 0;       // mesh renderers drawn
    int particles = 0;       // live particles drawn
    int trails = 0;
    int shadowMapSize = 0;   // 0 when no shadow was drawn
    int seeThroughDraws = 0; // blended draws of see-through paint (a ghost car)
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
  // invisible renderer, or one that draws a mesh of its own, hides the shape (false).
  static bool MeshColor(const engine::MeshCollider& mesh, engine::Color& out);

  // Side of the square shadow map for a quality level (0 "Very Low" .. 5 "Ultra").
  static int ShadowMapSize(int qualityLevel);
  // Whether a level's soft shadows filter over four taps ("Very High" and up); below, one
  // filtered tap (2 x 2 PCF) does, a quarter of the lookups: on a software GL the taps
  // are a good part of a pixel's cost, and the shorter shadow distances of those levels
  // have texels small enough that one tap is soft enough.
  static bool FourTapShadows(int qualityLevel);

  // The GL texture holding a render texture's last picture (bottom row first), 0 before
  // its camera has drawn.
  GLuint TargetTexture(const engine::Texture2D* texture) const;
  int TargetCount() const { return static_cast<int>(targets_.size()); }

 private:
  struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    std::uint8_t r, g, b, a;
  };
  // Per instance: model matrix columns, colour, emission.
  struct Instance {
    float model[16];
    float color[4];
    float emission[4];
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
  struct Box {
    engine::Vec3 min, max;
  };
  // Triangles of a big mesh that lie together, a run of its index buffer.
  struct Chunk {
    Box bounds;  // in the mesh's space
    GLsizei first = 0, count = 0;
  };
  // A renderer mesh on the GPU, with this frame's instances.
  struct GpuMesh {
    std::uint64_t id = 0;
    std::weak_ptr<const engine::Mesh> mesh;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    Box bounds;                       // in the mesh's space
    std::vector<Chunk> chunks;        // a big mesh's pieces by place; empty: drawn whole
    std::vector<Instance> instances;  // this frame; all casting shadows first
    std::vector<Box> instanceBounds;  // in the world, one per instance
    std::vector<Instance> seeThrough; // this frame, paint with alpha below 1: drawn blended after the rest
    std::vector<Box> seeThroughBounds;
    size_t casters = 0;
    GLuint surface = 0;               // this frame's surface texture, from its first instance's material
    bool mirrored = false;            // an instance scaled inside out this frame: no face culling
    // What the current pass draws, in the shared instance buffer.
    size_t firstDrawn = 0, drawn = 0, firstSeeThrough = 0, drawnSeeThrough = 0;
    bool seen = false;
  };
  // What a pass can show: boxes outside `view` are not drawn; in the shadow pass
  // (`casters`) neither are casters whose shadow, `reach` along the light, misses `receivers`.
  struct PassView {
    Frustum view;
    bool casters = false;
    Frustum receivers;
    engine::Vec3 light;  // unit, from the sun
    bool cull = true;
  };
  // A material's surface texture on the GPU: repeating, mipmapped, uploaded once.
  struct SurfaceTexture {
    std::weak_ptr<engine::Texture2D> source;
    const engine::Texture2D* key = nullptr;
    GLuint id = 0;
  };
  struct Program {
    GLuint id = 0;
    GLint viewProj = -1, lightViewProj = -1, lightDir = -1, lightColor = -1, ambient = -1, cameraPos = -1,
          fogColor = -1, fogParams = -1, shadowMap = -1, shadowStrength = -1, shadowTexel = -1,
          unlit = -1, invViewProj = -1, skyTop = -1, skyHorizon = -1, time = -1, surface = -1, surfaceScale = -1, clouds = -1;
    bool failed = false;  // tried and did not build: not tried again
  };

  // A camera's render texture on the GPU.
  struct Target {
    std::weak_ptr<engine::RenderTexture> texture;
    const engine::Texture2D* key = nullptr;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    bool seen = false;
    int drawnRequest = -1;  // the camera's render count at its last drawing; -1: none yet
  };
  Target* TargetFor(const std::shared_ptr<engine::RenderTexture>& texture);
  void DrawView(engine::Runtime& runtime, const engine::Camera& cam, int width, int height, bool shadows);

  static void SetupAttributes();
  static void ConstantInstance();
  static bool Link(Program& p, const char* vs, const char* fs, std::string* error, const char* defines = "");
  // The main program for a shadow mode (0 none, 1 hard, 2 soft) and fog mode (0 none,
  // 1 linear, 2 exponential, 3 squared), built on first use; null if it does not build.
  Program* MainFor(int shadowMode, int fogMode, std::string* error);
  void AddBox(const engine::BoxCollider& box, engine::Color color, std::vector<Vertex>& out);
  void AddWheel(const engine::WheelCollider& wheel, std::vector<Vertex>& out);
  static void AddTriangle(std::vector<Vertex>& out, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Color color);
  static void AddQuad(std::vector<Vertex>& out, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d,
                      engine::Vec3 normal, engine::Color color);
  MeshEntry& MeshFor(engine::MeshCollider& mesh, engine::Color color);
  GpuMesh& GpuFor(const std::shared_ptr<const engine::Mesh>& mesh);
  void UploadDynamic(const std::vector<Vertex>& vertices, GLuint vao, GLuint vbo, size_t& capacity);
  void SetModel(const Mat4& model);
  void CollectRenderers(engine::Runtime& runtime);
  void CollectColliders(engine::Runtime& runtime, bool drawTriggers);
  void CollectEffects(engine::Runtime& runtime, engine::Vec3 eye, engine::Quat cameraRotation);
  bool Shows(const PassView& pass, const Box& box) const;
  // Picks the instances the pass shows and puts them in the instance buffer.
  void CullInstances(const PassView& pass);
  void DrawInstances(const PassView& pass);
  void DrawSeeThrough(const PassView& pass);
  // `count` instances of a mesh from `first` in the instance buffer; of a big mesh only the
  // pieces in sight, one instance at a time.
  void DrawMesh(const GpuMesh& g, const PassView& pass, size_t first, size_t count);
  // Orders a big mesh's triangles by place and notes its pieces.
  static void CutIntoChunks(const std::vector<engine::Vec3>& vertices, std::vector<std::uint32_t>& indices, GpuMesh& g);
  // Points a mesh's instance attributes at the instance buffer from `first` on.
  void PointInstances(const GpuMesh& g, size_t first);
  void DrawColliderMeshes(GLint modelLocation);
  bool EnsureShadowMap(int size);
  // The GL copy of a material's main texture (the plain one for none or an unreadable one).
  GLuint SurfaceFor(const engine::Texture2D* texture, const std::shared_ptr<engine::Texture2D>& owner);
  void BindSurface(GLuint id);

  Program mains_[3][4];  // by shadow mode and fog mode
  Program depth_, sky_;
  GLuint dynamicVao_ = 0, dynamicVbo_ = 0, triggerVao_ = 0, triggerVbo_ = 0, effectVao_ = 0, effectVbo_ = 0;
  GLuint instanceVbo_ = 0, skyVao_ = 0;
  size_t dynamicCapacity_ = 0, triggerCapacity_ = 0, effectCapacity_ = 0, instanceCapacity_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0, cloudTex_ = 0;
  int shadowSize_ = 0;
  GLuint plainSurface_ = 0, boundSurface_ = 0;
  std::vector<SurfaceTexture> surfaces_;

  // Reused every frame so drawing allocates nothing once warm.
  std::vector<Vertex> opaque_;
  std::vector<Vertex> translucent_;
  std::vector<Vertex> effects_;
  std::vector<Instance> allInstances_;
  std::vector<Target> targets_;
  std::vector<engine::Camera*> cameras_;
  std::vector<engine::BoxCollider*> boxes_;
  std::vector<engine::MeshCollider*> meshes_;
  std::vector<engine::WheelCollider*> wheels_;
  std::vector<MeshEntry> meshCache_;
  std::vector<GpuMesh> gpuMeshes_;
  std::vector<const MeshEntry*> drawnMeshes_;
  std::vector<Mat4> drawnMeshModels_;
  Stats stats_;
};

}  // namespace frontend
