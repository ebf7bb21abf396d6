/*
 * Draws the runtime's scene through GL. Draw gathers once a frame what the views share (renderer
 * meshes, collider shapes, trails and particles), then runs DrawView for cameras with a render
 * texture and last for the main camera. A view goes through shadow map, opaque things, sky,
 * see-through meshes, effects and triggers, an order that depth testing and blending depend on. GL
 * copies of meshes, surface textures and program variants are kept between frames and made when
 * first needed. Init has to succeed before Draw shows a scene, and the GL context must be current
 * for both and for Shutdown.
 */
#include "frontend/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/noise.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_texture.h"
#include "engine/render/render_lists.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"

namespace frontend {

using engine::Color;
using engine::Quat;
using engine::Vec3;

namespace {

// Locations 3..6 hold the model matrix columns, 7 the colour, 8 the emission: per
// instance for renderer meshes, constant for everything else.
constexpr const char* kVertexShader = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLightPos;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(model) * aNormal;
  vColor = aColor * iColor;
  vEmission = iEmission.rgb;
  vLightPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// SHADOW_MODE 0 is unshadowed, 1 a single lookup, 2 four lookups; FOG_MODE 0 is none, 1 linear, 2
// exponential, 3 exponential squared. The fog parameters are start, end and density. The factor f
// is 1 for a clear view and 0 for pure fog: with start 25 and end 90, a point 57.5 away gets 0.5.
// Places outside the shadow map count as lit, and the 0.0015 taken off the depth keeps a surface
// from shadowing itself.
constexpr const char* kFragmentShader = R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLightPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform int uUnlit;
// The drawn mesh's surface (asphalt grain, grass...), laid in world space, 0.5 meaning
// "as the vertex colour"; a plain grey texel for meshes without one.
uniform sampler2D uSurface;
uniform float uSurfaceScale;
out vec4 fragColor;
// SHADOW_MODE and FOG_MODE come from the program's variant: no branch on settings at run time.
float Lit() {
#if SHADOW_MODE == 0
  return 1.0;
#else
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float ref = p.z - 0.0015;
#if SHADOW_MODE == 1
  return texture(uShadowMap, vec3(p.xy, ref));
#else
  // Soft: the filtered lookup gives 2 x 2 samples each; four of them half a texel apart.
  vec2 h = 0.5 * uShadowTexel;
  return 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-h.x, -h.y), ref)) + texture(uShadowMap, vec3(p.xy + vec2(h.x, -h.y), ref)) +
                 texture(uShadowMap, vec3(p.xy + vec2(-h.x, h.y), ref)) + texture(uShadowMap, vec3(p.xy + vec2(h.x, h.y), ref)));
#endif
#endif
}
void main() {
  vec3 toEye = uCameraPos - vWorld;
  vec3 color;
  float alpha = vColor.a;
  if (uUnlit == 1) {
    color = vColor.rgb * (uAmbient + 0.75 * uLightColor);
    // Smoke puffs carry their place on the disc (z 1); skid marks a flat normal (z 0).
    if (vNormal.z > 0.5) alpha *= 1.0 - smoothstep(0.25, 1.0, length(vNormal.xy));
  } else {
    vec3 n = normalize(vNormal);
    // Lit from whichever side faces the eye, so mesh winding does not matter.
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, uLightDir), 0.0) * mix(1.0, Lit(), uShadowStrength);
    float sky = 0.5 + 0.5 * n.y;
    // Ground and road take the texture from above, walls from the side.
    vec2 uv = (abs(n.y) > 0.7 ? vWorld.xz : vec2(vWorld.x + vWorld.z, vWorld.y)) * uSurfaceScale;
    vec3 surface = 2.0 * texture(uSurface, uv).rgb;
    color = vColor.rgb * surface * (uAmbient + 0.3 * sky + 0.75 * diffuse * uLightColor) + vEmission;
  }
#if FOG_MODE != 0
  float d = length(toEye);
#if FOG_MODE == 1
  float f = (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4);
#elif FOG_MODE == 2
  float f = exp(-uFogParams.z * d);
#else
  float f = exp(-(uFogParams.z * d) * (uFogParams.z * d));
#endif
  color = mix(uFogColor, color, clamp(f, 0.0, 1.0));
#endif
  fragColor = vec4(color, alpha);
}
)";

// Position and model sit at the same locations as in the main vertex shader, so the same vertex
// arrays serve the shadow pass.
constexpr const char* kDepthVertexShader = R"(layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0); }
)";

// There is nothing to colour: the shadow framebuffer has no colour attachment, and GL writes the
// depth without the shader's help.
constexpr const char* kDepthFragmentShader = R"(void main() {}
)";

// One triangle over the screen; each pixel looks up its view ray.
constexpr const char* kSkyVertexShader = R"(uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vRay;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  // The far point less the eye, scaled by its w: linear over the screen, so it is worked
  // out at the corners instead of at every pixel (w is the same everywhere, and positive).
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = far.xyz - uCameraPos * far.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The cloud lookup divides by 16 because the texture spans kCloudPeriod lattice cells; the two
// have to change together. For the sun, exp2(n * log2(x)) is x to the power n, so a single
// logarithm serves both the sharp disc (900) and the wide glow (12). The floor of 1e-6 keeps the
// logarithm defined for directions facing away from the sun.
constexpr const char* kSkyFragmentShader = R"(in vec3 vRay;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uTime;
uniform sampler2D uClouds;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 color = mix(uSkyHorizon, uSkyTop, pow(up, 0.55));
  if (dir.y < 0.0) color = mix(uSkyHorizon, uSkyHorizon * 0.8, clamp(-dir.y * 4.0, 0.0, 1.0));
  if (dir.y > 0.0) {
    // Clouds on a high plane, drifting slowly; thinning toward the horizon.
    vec2 uv = dir.xz / (dir.y + 0.12) * 0.7 + vec2(0.011, 0.004) * uTime;
    float n = texture(uClouds, uv * (1.0 / 16.0)).r;
    float cover = smoothstep(0.48, 0.72, n) * clamp(dir.y * 6.0, 0.0, 1.0);
    color = mix(color, mix(vec3(1.0), uSkyHorizon, 0.25), 0.85 * cover);
  }
  // The sun's disc and glow, powers of one logarithm.
  float sun = log2(max(dot(dir, uLightDir), 1e-6));
  color += uLightColor * (exp2(900.0 * sun) * 1.5 + exp2(12.0 * sun) * 0.18);
  fragColor = vec4(color, 1.0);
}
)";

// Looks for colliders that no material colours: tagged ones take kRoad or kWall, other meshes
// kGround and other boxes kNoMaterial.
const Color kNoMaterial{0.6f, 0.6f, 0.6f, 1.0f};
const Color kRoad{0.2f, 0.2f, 0.22f, 1.0f};
const Color kWall{0.72f, 0.3f, 0.26f, 1.0f};
const Color kGround{0.34f, 0.52f, 0.26f, 1.0f};
const Color kTyre{0.09f, 0.09f, 0.1f, 1.0f};
const Color kTyreMark{0.22f, 0.22f, 0.24f, 1.0f};
const Color kTrigger{0.3f, 0.8f, 1.0f, 0.18f};
constexpr int kWheelSegments = 16;
// The first of six slots in a row: four matrix columns, colour, emission. It has to match the
// layout numbers in the vertex shaders.
constexpr GLuint kInstanceLocation = 3;
// Paint less opaque than this is drawn see-through, after everything else.
constexpr float kOpaqueAlpha = 0.999f;
// Surface textures repeat every 4 m of the world.
constexpr float kSurfaceRepeat = 0.25f;
// A mesh with more triangles than this (a track's barriers or scenery) is cut into pieces
// this many metres a side, so a view sends only the pieces it can see.
constexpr size_t kChunkTriangles = 2048;
constexpr float kChunkSize = 40.0f;
// 32 cells of 40 m cover 1280 m. On a longer mesh the last cells also take what lies beyond, so a
// mesh has at most 32 x 32 + 1 pieces.
constexpr int kMaxChunksAcross = 32;
// How far below its own foot a caster's shadow may still fall (ground sloping away).
constexpr float kShadowDrop = 3.0f;

// Clamped before scaling, so 1.5 stores 255 instead of wrapping round; rounded to the nearest, so
// 0.5 stores 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(engine::Clamp01(v) * 255.0f)); }

// The clouds' noise, made once: a tile of kCloudPeriod lattice cells a side.
constexpr int kCloudSize = 512;
// Times the octave frequencies 1, 2.25 and 5.25 this gives 16, 36 and 84, whole numbers, so the
// octaves can repeat exactly at the tile's edges.
constexpr int kCloudPeriod = 16;

// Three octaves, looked up by the sky in one texture read instead of a dozen hashes a pixel.
std::vector<std::uint8_t> CloudNoise() {
  std::vector<std::uint8_t> texels(static_cast<size_t>(kCloudSize) * kCloudSize);
  // The weights add up to 1, so the sum keeps the range of the noise itself.
  constexpr float kOctaves[3][2] = {{1.0f, 0.6f}, {2.25f, 0.3f}, {5.25f, 0.1f}};  // frequency, weight
  for (int y = 0; y < kCloudSize; ++y)
    for (int x = 0; x < kCloudSize; ++x) {
      // Sampled at texel centres; 512 texels over 16 cells make 32 texels a cell.
      const float u = (static_cast<float>(x) + 0.5f) * kCloudPeriod / kCloudSize, v = (static_cast<float>(y) + 0.5f) * kCloudPeriod / kCloudSize;
      float n = 0.0f;
      for (std::uint32_t o = 0; o < 3; ++o) {
        const float f = kOctaves[o][0];
        n += kOctaves[o][1] * engine::TiledNoise(u * f, v * f, static_cast<int>(f * kCloudPeriod), o);
      }
      texels[static_cast<size_t>(y) * kCloudSize + static_cast<size_t>(x)] = Byte(n);
    }
  return texels;
}

// Returns 0 on failure, with the reason in the error string when one is given; otherwise the
// caller owns the shader. The preamble has to come first of the three strings, because GLSL wants
// its version line ahead of any other code.
GLuint Compile(GLenum type, const char* defines, const char* source, std::string* error) {
  GLuint s = glCreateShader(type);
  // This GL's version line and precisions, then the settings the program variant is built for.
  const char* parts[3] = {kGlslPreamble, defines, source};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The renderer that gives a collider its look: on its own object, else the object's
// visual below it (a car's "Body" under the root that holds the colliders), else the
// nearest ancestor's.
const engine::MeshRenderer* FindRenderer(const engine::SceneObject& object) {
  if (const auto* r = object.GetComponent<engine::MeshRenderer>()) return r;
  if (const auto* r = object.GetComponentInChildren<engine::MeshRenderer>()) return r;
  return object.GetComponentInParent<engine::MeshRenderer>();
}

// The material colour of that renderer, `fallback` without one; false when the
// renderer hides the object or draws it as a mesh of its own.
bool RendererColor(const engine::SceneObject& object, Color fallback, Color& out) {
  const auto* r = FindRenderer(object);
  if (!r) {
    out = fallback;
    return true;
  }
  // A renderer with a mesh is drawn through CollectRenderers, so showing its collider as well
  // would draw the object twice.
  if (!r->Enabled() || !r->visible || r->mesh) return false;
  out = r->material ? r->material->color : fallback;
  return true;
}

Color TagColor(const engine::SceneObject& object, Color otherwise) {
  if (object.CompareTag("Road")) return kRoad;
  if (object.CompareTag("Wall")) return kWall;
  return otherwise;
}

// Empties the list, then gathers from the active scene, if there is one, and from the persistent
// scene. This relies on FindObjectsOfType adding to the list and not replacing it. Callers pass
// member vectors, so their storage is reused from frame to frame.
template <class T>
void Collect(engine::Runtime& runtime, std::vector<T*>& out) {
  out.clear();
  if (runtime.HasActiveScene()) runtime.ActiveScene().FindObjectsOfType<T>(out);
  runtime.PersistentScene().FindObjectsOfType<T>(out);
}

void Store(float out[4], Color c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

}  // namespace

// Shutdown calls GL, so the context has to be current when the renderer is destroyed too.
SceneRenderer::~SceneRenderer() { Shutdown(); }

// Also runs when Init fails halfway, which is why the single ids are tested first. They are set
// back to 0 after deletion, so a second call does not delete them twice and Init can start afresh.
// The capacities return to 0 together with the buffers they describe.
void SceneRenderer::Shutdown() {
  for (auto& e : meshCache_) {
    glDeleteBuffers(1, &e.vbo);
    glDeleteVertexArrays(1, &e.vao);
  }
  meshCache_.clear();
  for (auto& g : gpuMeshes_) {
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    glDeleteVertexArrays(1, &g.vao);
  }
  gpuMeshes_.clear();
  for (GLuint* b : {&dynamicVbo_, &triggerVbo_, &effectVbo_, &instanceVbo_})
    if (*b) glDeleteBuffers(1, b);
  for (GLuint* a : {&dynamicVao_, &triggerVao_, &effectVao_, &skyVao_})
    if (*a) glDeleteVertexArrays(1, a);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  for (auto& t : surfaces_) glDeleteTextures(1, &t.id);
  surfaces_.clear();
  if (plainSurface_) glDeleteTextures(1, &plainSurface_);
  plainSurface_ = boundSurface_ = 0;
  if (cloudTex_) glDeleteTextures(1, &cloudTex_);
  cloudTex_ = 0;
  for (auto& row : mains_)
    for (Program& p : row) {
      if (p.id) glDeleteProgram(p.id);
      p = Program{};
    }
  for (Program* p : {&depth_, &sky_})
    if (p->id) glDeleteProgram(p->id);
  depth_ = sky_ = Program{};
  dynamicVbo_ = triggerVbo_ = effectVbo_ = instanceVbo_ = dynamicVao_ = triggerVao_ = effectVao_ = skyVao_ = 0;
  shadowFbo_ = shadowTex_ = 0;
  shadowSize_ = 0;
  dynamicCapacity_ = triggerCapacity_ = effectCapacity_ = instanceCapacity_ = 0;
}

// Compiles both stages with the same defines, links them and looks up the uniforms. One Program
// struct serves the main, depth and sky shaders: a name that a program does not use gets location
// -1, and GL ignores values set there.
bool SceneRenderer::Link(Program& p, const char* vsSource, const char* fsSource, std::string* error, const char* defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, defines, vsSource, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fsSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  // The shaders are only marked here; GL keeps them for as long as the program holds them.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link failed: ") + log;
    return false;
  }
  auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
  p.viewProj = at("uViewProj");
  p.lightViewProj = at("uLightViewProj");
  p.lightDir = at("uLightDir");
  p.lightColor = at("uLightColor");
  p.ambient = at("uAmbient");
  p.cameraPos = at("uCameraPos");
  p.fogColor = at("uFogColor");
  p.fogParams = at("uFogParams");
  p.shadowMap = at("uShadowMap");
  p.shadowStrength = at("uShadowStrength");
  p.shadowTexel = at("uShadowTexel");
  p.unlit = at("uUnlit");
  p.invViewProj = at("uInvViewProj");
  p.skyTop = at("uSkyTop");
  p.skyHorizon = at("uSkyHorizon");
  p.time = at("uTime");
  p.surface = at("uSurface");
  p.surfaceScale = at("uSurfaceScale");
  p.clouds = at("uClouds");
  return true;
}

bool SceneRenderer::Init(std::string* error) {
  // The plainest variant at once, so a driver that cannot build ours says so here.
  if (!MainFor(0, 0, error) || !Link(depth_, kDepthVertexShader, kDepthFragmentShader, error) ||
      !Link(sky_, kSkyVertexShader, kSkyFragmentShader, error)) {
    Shutdown();
    return false;
  }
  // Three batches share one vertex layout but have their own buffers: opaque shapes, triggers and
  // effects. Their instance slots, 3 to 8, stay disabled, so the shader reads the constant values
  // set through ConstantInstance or SetModel.
  for (auto [vao, vbo] : {std::pair{&dynamicVao_, &dynamicVbo_}, std::pair{&triggerVao_, &triggerVbo_},
                          std::pair{&effectVao_, &effectVbo_}}) {
    glGenVertexArrays(1, vao);
    glGenBuffers(1, vbo);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    SetupAttributes();
  }
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &skyVao_);
  // The lit shader doubles the surface texel, so 128 / 255 comes to about 1.004 and leaves the
  // vertex colour practically as it is.
  const std::uint8_t grey[4] = {128, 128, 128, 255};
  glGenTextures(1, &plainSurface_);
  glBindTexture(GL_TEXTURE_2D, plainSurface_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
  // GL's default minifying filter expects mipmaps; with a single level the texture would count as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  const std::vector<std::uint8_t> clouds = CloudNoise();
  glGenTextures(1, &cloudTex_);
  glBindTexture(GL_TEXTURE_2D, cloudTex_);
  // Texels of one byte are packed without padding at the row ends. GL's default of 4 is put back
  // for later uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kCloudSize, kCloudSize, 0, GL_RED, GL_UNSIGNED_BYTE, clouds.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The noise is made as a tile and the drifting clouds run past its edges, so the lookup has to
  // wrap.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  opaque_.reserve(4096);
  effects_.reserve(4096);
  allInstances_.reserve(256);
  return true;
}

// Gives the main program for a pair of modes, building it the first time it is asked for. Returns
// null when that variant does not build; the reason goes to the error string or, without one, to
// the log. DrawView then falls back to the plainest variant, which Init insists on.
SceneRenderer::Program* SceneRenderer::MainFor(int shadowMode, int fogMode, std::string* error) {
  Program& p = mains_[std::clamp(shadowMode, 0, 2)][std::clamp(fogMode, 0, 3)];
  if (p.id) return &p;
  if (p.failed) return nullptr;
  char defines[64];
  std::snprintf(defines, sizeof defines, "#define SHADOW_MODE %d\n#define FOG_MODE %d\n", shadowMode, fogMode);
  std::string why;
  if (!Link(p, kVertexShader, kFragmentShader, &why, defines)) {
    p = Program{};
    // Remembered, so a variant the driver refuses is not compiled and logged again at the next
    // frame.
    p.failed = true;
    if (error) *error = why;
    else engine::Log::Error("Scene renderer: " + why);
    return nullptr;
  }
  return &p;
}

// The vertex array and its vertex buffer must be bound before the call, because GL records the
// bound buffer with each pointer. The colour is stored as four bytes and reaches the shader as 0
// to 1.
void SceneRenderer::SetupAttributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
}

// Sets what the shaders read for vertex arrays without instance data: no movement, white, no glow.
// These constants belong to the context and not to a vertex array, so they hold until they are set
// again. White matters because the shader multiplies it with the vertex colour.
void SceneRenderer::ConstantInstance() {
  static const Mat4 identity;
  for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kInstanceLocation + c, identity.m + 4 * c);
  glVertexAttrib4f(kInstanceLocation + 4, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib4f(kInstanceLocation + 5, 0.0f, 0.0f, 0.0f, 0.0f);
}

void SceneRenderer::SetModel(const Mat4& model) {
  for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kInstanceLocation + c, model.m + 4 * c);
}

int SceneRenderer::ShadowMapSize(int qualityLevel) {
  // 1024 is sharp over the shadow distance; 2048 costs a software renderer four times the fill.
  static constexpr int kSizes[] = {512, 1024, 1024, 1024, 1024, 1024};
  // Levels outside the table use its nearest end: -1 gives 512 and 9 gives 1024.
  return kSizes[std::clamp(qualityLevel, 0, 5)];
}

// Asks about the level alone; DrawView also wants ShadowQuality::All before it pays for the extra
// lookups.
bool SceneRenderer::FourTapShadows(int qualityLevel) { return qualityLevel >= 4; }

// False means the collider is not to be drawn, because its renderer is hidden or brings its own
// mesh. A renderer's material wins over the tag's colour, and the tag's over plain ground.
bool SceneRenderer::MeshColor(const engine::MeshCollider& mesh, Color& out) {
  const engine::SceneObject& o = mesh.GetSceneObject();
  return RendererColor(o, TagColor(o, kGround), out);
}

// Flat shading: the three corners share the face's normal, so corners are repeated and not
// indexed. The order of a, b and c decides which way that normal points, but the lit shader turns
// it toward the eye anyway.
void SceneRenderer::AddTriangle(std::vector<Vertex>& out, Vec3 a, Vec3 b, Vec3 c, Color color) {
  const Vec3 n = engine::Cross(b - a, c - a).Normalized();
  const std::uint8_t r = Byte(color.r), g = Byte(color.g), bl = Byte(color.b), al = Byte(color.a);
  for (const Vec3& p : {a, b, c}) out.push_back({p.x, p.y, p.z, n.x, n.y, n.z, r, g, bl, al});
}

// The corners have to go round the outline, since the quad is split along a to c. Unlike
// AddTriangle this takes the normal from the caller.
void SceneRenderer::AddQuad(std::vector<Vertex>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Color color) {
  const std::uint8_t r = Byte(color.r), g = Byte(color.g), bl = Byte(color.b), al = Byte(color.a);
  for (const Vec3& p : {a, b, c, a, c, d}) out.push_back({p.x, p.y, p.z, n.x, n.y, n.z, r, g, bl, al});
}

void SceneRenderer::AddBox(const engine::BoxCollider& box, Color color, std::vector<Vertex>& out) {
  const engine::Transform& t = box.GetTransform();
  const Vec3 pos = t.Position(), scale = t.LossyScale();
  const Quat rot = t.Rotation();
  Vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: i = 5 is binary 101, so +x, -y, +z. The offset is scaled in
    // the box's own space first, then turned and moved, in the same order as Mat4::Trs.
    const Vec3 local = box.Center() + engine::Scale(box.Size(), Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    corner[i] = pos + rot * engine::Scale(scale, local);
  }
  // Faces as corner indices (bit 0 = +x, bit 1 = +y, bit 2 = +z).
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : kFaces) {
    AddTriangle(out, corner[f[0]], corner[f[1]], corner[f[2]], color);
    AddTriangle(out, corner[f[0]], corner[f[2]], corner[f[3]], color);
  }
}

void SceneRenderer::AddWheel(const engine::WheelCollider& wheel, std::vector<Vertex>& out) {
  Vec3 pos;
  Quat rot;
  wheel.GetWorldPose(pos, rot);
  // A radius of zero would fold the wheel into a line, so it is kept at 1 cm or more. The width
  // follows the radius: 0.35 m gives a half width of 0.12 m, and small wheels get 0.08 m.
  const float radius = std::max(wheel.radius, 0.01f);
  const float halfWidth = std::max(0.08f, radius * 0.35f);
  const Vec3 axle = rot * Vec3::Right() * halfWidth, up = rot * Vec3::Up(), fwd = rot * Vec3::Forward();
  for (int i = 0; i < kWheelSegments; ++i) {
    // 16 segments of 22.5 degrees, measured in the wheel's turned forward and up axes, so the
    // shading turns with the wheel.
    const float a0 = 2.0f * engine::kPi * static_cast<float>(i) / kWheelSegments;
    const float a1 = 2.0f * engine::kPi * static_cast<float>(i + 1) / kWheelSegments;
    const Vec3 r0 = (fwd * std::cos(a0) + up * std::sin(a0)) * radius;
    const Vec3 r1 = (fwd * std::cos(a1) + up * std::sin(a1)) * radius;
    // Every other segment a shade lighter, so the spin shows.
    const Color c = i % 2 ? kTyreMark : kTyre;
    // Each segment takes four triangles, two for the tread and one for each side, which makes 64
    // for a wheel.
    AddTriangle(out, pos + r0 - axle, pos + r1 - axle, pos + r1 + axle, c);
    AddTriangle(out, pos + r0 - axle, pos + r1 + axle, pos + r0 + axle, c);
    AddTriangle(out, pos - axle, pos + r1 - axle, pos + r0 - axle, c);
    AddTriangle(out, pos + axle, pos + r0 + axle, pos + r1 + axle, c);
  }
}

// Finds the cached GL copy of a collider's mesh, or makes one. The vertices go up in the mesh's
// own space, so moving the object costs no upload; its matrix is applied at draw time. The
// reference holds only until the next call, as adding an entry may move the others.
SceneRenderer::MeshEntry& SceneRenderer::MeshFor(engine::MeshCollider& mesh, Color color) {
  MeshEntry* entry = nullptr;
  for (auto& e : meshCache_)
    if (e.collider.Get() == &mesh) {
      entry = &e;
      break;
    }
  const auto& v = mesh.Vertices();
  const auto& idx = mesh.Indices();
  // Contents are compared, not addresses, so a mesh edited in place is noticed as well. The sizes
  // are checked first because std::equal reads as many cached elements as the mesh has.
  if (entry && entry->color == color && entry->vertices.size() == v.size() && entry->indices.size() == idx.size() &&
      std::equal(v.begin(), v.end(), entry->vertices.begin()) && std::equal(idx.begin(), idx.end(), entry->indices.begin()))
    return *entry;
  if (!entry) {
    meshCache_.emplace_back();
    entry = &meshCache_.back();
    entry->collider = &mesh;
    glGenVertexArrays(1, &entry->vao);
    glGenBuffers(1, &entry->vbo);
    glBindVertexArray(entry->vao);
    glBindBuffer(GL_ARRAY_BUFFER, entry->vbo);
    SetupAttributes();
  }
  // Rebuilt only when the mesh or its colour changed.
  entry->vertices = v;
  entry->indices = idx;
  entry->color = color;
  // The trigger list serves as scratch space here and is emptied again below. CollectColliders
  // therefore adds its triggers after the last call to this method.
  translucent_.clear();
  const size_t n = v.size();
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
    // A triangle with an index outside the vertices is left out whole. The loop's bound also drops
    // one or two indices left over at the end.
    if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n || static_cast<size_t>(c) >= n)
      continue;
    AddTriangle(translucent_, v[a], v[b], v[c], color);
  }
  glBindVertexArray(entry->vao);
  glBindBuffer(GL_ARRAY_BUFFER, entry->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(translucent_.size() * sizeof(Vertex)), translucent_.data(), GL_STATIC_DRAW);
  entry->vertexCount = static_cast<GLsizei>(translucent_.size());
  translucent_.clear();
  return *entry;
}

// Finds the GL buffers of a renderer's mesh by the mesh's id, or makes them. The vertices are
// uploaded a single time, so edits to a mesh that keeps its id do not show. Inserting in the
// middle moves later entries, so a reference from an earlier call must not be kept.
SceneRenderer::GpuMesh& SceneRenderer::GpuFor(const std::shared_ptr<const engine::Mesh>& mesh) {
  for (auto& g : gpuMeshes_)
    if (g.id == mesh->Id()) return g;
  // First sight of this mesh: its vertices go up once, interleaved like the batches.
  // Smaller meshes are drawn first: cars hide the road under them before it is shaded.
  Box bounds;
  mesh->Bounds(bounds.min, bounds.max);
  auto extent = [](const Box& b) { return (b.max - b.min).Length(); };
  // Goes in before the first larger mesh, which keeps the list sorted by size: with diagonals 2, 5
  // and 200, a new 5 lands between 5 and 200.
  auto at = std::find_if(gpuMeshes_.begin(), gpuMeshes_.end(), [&](const GpuMesh& o) { return extent(o.bounds) > extent(bounds); });
  GpuMesh& g = *gpuMeshes_.emplace(at);
  g.bounds = bounds;
  g.id = mesh->Id();
  g.mesh = mesh;
  g.instances.reserve(16);
  translucent_.clear();
  const size_t n = mesh->vertices.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec3 p = mesh->vertices[i];
    // Normals and colours may be missing or shorter than the vertices; such vertices point up and
    // are white.
    const Vec3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vec3::Up();
    const Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::White();
    translucent_.push_back({p.x, p.y, p.z, nn.x, nn.y, nn.z, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(mesh->indices.size());
  for (std::uint32_t i : mesh->indices)
    if (i < n) indices.push_back(i);
  // After indices past the last vertex are dropped, the rest is cut to whole triangles: 10 becomes
  // 9.
  indices.resize(indices.size() - indices.size() % 3);
  // Has to come before the index upload, because cutting reorders the indices.
  if (indices.size() / 3 > kChunkTriangles) CutIntoChunks(mesh->vertices, indices, g);
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(translucent_.size() * sizeof(Vertex)), translucent_.data(), GL_STATIC_DRAW);
  SetupAttributes();
  // The index buffer is remembered by the bound vertex array, so the array has to be bound at this
  // point.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(indices.size());
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Six slots: four matrix columns, colour, emission. A divisor of 1 moves them on once an
  // instance instead of once a vertex. Where they read from is set before drawing, by
  // PointInstances.
  for (GLuint k = 0; k < 6; ++k) {
    glEnableVertexAttribArray(kInstanceLocation + k);
    glVertexAttribDivisor(kInstanceLocation + k, 1);
  }
  glBindVertexArray(0);
  translucent_.clear();
  return g;
}

// Sorts the triangles by ground cell so that each cell's triangles lie together in the index
// buffer, and records the range and bounds of each piece. It is a counting sort: count the
// triangles of each cell, add the counts up to starting places, then copy. The indices must
// already be in range and a multiple of three.
void SceneRenderer::CutIntoChunks(const std::vector<Vec3>& v, std::vector<std::uint32_t>& indices, GpuMesh& g) {
  const Vec3 lo = g.bounds.min, size = g.bounds.max - g.bounds.min;
  // A side of 100 m gives ceil(2.5) = 3 cells. A flat side of 0 still gets one.
  auto across = [](float extent) { return std::clamp(static_cast<int>(std::ceil(extent / kChunkSize)), 1, kMaxChunksAcross); };
  const int nx = across(size.x), nz = across(size.z);
  // Cells on the ground plane, row by row; one more for triangles bigger than a cell.
  const int cells = nx * nz + 1;
  const size_t triangles = indices.size() / 3;
  std::vector<int> cellOf(triangles);
  // Inside out on purpose, so the first point added becomes both the minimum and the maximum.
  const Box empty{Vec3(1e30f, 1e30f, 1e30f), Vec3(-1e30f, -1e30f, -1e30f)};
  std::vector<Box> cellBounds(static_cast<size_t>(cells), empty);
  std::vector<GLsizei> start(static_cast<size_t>(cells) + 1, 0);
  for (size_t t = 0; t < triangles; ++t) {
    Box b = empty;
    for (int k = 0; k < 3; ++k) {
      const Vec3 p = v[indices[3 * t + k]];
      b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
      b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    int cell = cells - 1;
    // Triangles wider than a cell stay in the extra last cell, since one of them would blow up the
    // bounds of an ordinary cell.
    if (b.max.x - b.min.x <= kChunkSize && b.max.z - b.min.z <= kChunkSize) {
      const auto at = [](float x, float from, int n) { return std::clamp(static_cast<int>((x - from) / kChunkSize), 0, n - 1); };
      // The triangle's middle chooses the cell. It may stick out over the cell's edge, which is
      // why the bounds are grown from the triangles and not taken from the grid.
      cell = at(0.5f * (b.min.x + b.max.x), lo.x, nx) + nx * at(0.5f * (b.min.z + b.max.z), lo.z, nz);
    }
    cellOf[t] = cell;
    Box& c = cellBounds[static_cast<size_t>(cell)];
    c.min = {std::min(c.min.x, b.min.x), std::min(c.min.y, b.min.y), std::min(c.min.z, b.min.z)};
    c.max = {std::max(c.max.x, b.max.x), std::max(c.max.y, b.max.y), std::max(c.max.z, b.max.z)};
    // Counted one place further on, so that the sum below turns counts into starts.
    ++start[static_cast<size_t>(cell) + 1];
  }
  // Counts of 3, 0 and 5 stand here as 0, 3, 0, 5 and become 0, 3, 3, 8: cell c runs from start[c]
  // up to start[c + 1].
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<std::uint32_t> sorted(indices.size());
  std::vector<GLsizei> next(start.begin(), start.end() - 1);
  for (size_t t = 0; t < triangles; ++t) {
    // Takes the cell's next free place and moves it on, so triangles keep their order within a
    // cell.
    const GLsizei at = next[static_cast<size_t>(cellOf[t])]++;
    for (int k = 0; k < 3; ++k) sorted[3 * static_cast<size_t>(at) + k] = indices[3 * t + k];
  }
  indices.swap(sorted);
  g.chunks.clear();
  for (int c = 0; c < cells; ++c) {
    const GLsizei count = start[static_cast<size_t>(c) + 1] - start[static_cast<size_t>(c)];
    // Starts and counts are in triangles; the draw call wants indices, hence the factor of 3.
    // Empty cells get no piece.
    if (count > 0) g.chunks.push_back({cellBounds[static_cast<size_t>(c)], 3 * start[static_cast<size_t>(c)], 3 * count});
  }
}

// Leaves the vertex array bound, so the caller can draw straight after it. The capacity is in
// bytes and belongs to this one buffer.
void SceneRenderer::UploadDynamic(const std::vector<Vertex>& vertices, GLuint vao, GLuint vbo, size_t& capacity) {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const size_t bytes = vertices.size() * sizeof(Vertex);
  // Grows at least twofold, so a slowly growing batch seldom changes size: from 1000 bytes, a need
  // of 1200 gives 2000. It does not shrink.
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  // Orphan the old storage so the driver need not wait for last frame's draw.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

// Sorts this frame's visible mesh renderers into the instance lists of their meshes, then drops GL
// objects whose engine side is gone. The bounds lists run parallel to the instance lists, so an
// insertion in one needs the same in the other.
void SceneRenderer::CollectRenderers(engine::Runtime& runtime) {
  for (auto& g : gpuMeshes_) {
    g.instances.clear();
    g.instanceBounds.clear();
    g.seeThrough.clear();
    g.seeThroughBounds.clear();
    g.casters = 0;
    g.mirrored = false;
    g.seen = false;
  }
  for (const auto& h : runtime.Service<engine::RenderLists>().meshRenderers) {
    engine::MeshRenderer* r = h.Get();
    if (!r || !r->mesh || !r->visible || !r->IsEnabledInScene() || r->mesh->indices.empty()) continue;
    GpuMesh& g = GpuFor(r->mesh);
    g.seen = true;
    const engine::Transform& t = r->GetTransform();
    Instance inst;
    const Mat4 model = Mat4::Trs(t.Position(), t.Rotation(), t.LossyScale());
    std::memcpy(inst.model, model.m, sizeof inst.model);
    const engine::Material* m = r->material.get();
    Store(inst.color, m ? m->color : Color::White());
    Store(inst.emission, m ? m->GetColor("_EmissionColor") : Color::Clear());
    // Instances of a mesh are drawn together, so they share one surface, that of the first
    // renderer met this frame.
    if (g.instances.empty() && g.seeThrough.empty()) g.surface = SurfaceFor(m ? m->mainTexture.get() : nullptr, m ? m->mainTexture : nullptr);
    Box box;
    TransformBounds(model, g.bounds.min, g.bounds.max, box.min, box.max);
    // Turned inside out, its faces wind the other way: this frame the mesh shows both sides.
    const Vec3 scale = t.LossyScale();
    // An odd number of negative axes mirrors the mesh: (-1, 1, 1) gives -1. Two negative axes are
    // a half turn and keep the winding.
    if (scale.x * scale.y * scale.z < 0.0f) g.mirrored = true;
    // Casters first, so the shadow pass looks at a prefix of the same instances.
    if (m && m->color.a < kOpaqueAlpha) {
      g.seeThrough.push_back(inst);
      g.seeThroughBounds.push_back(box);
    } else if (r->castShadows) {
      // Put in at the end of the casters: with casters A and B and non-caster C, a new caster D
      // gives A, B, D, C.
      g.instances.insert(g.instances.begin() + static_cast<std::ptrdiff_t>(g.casters), inst);
      g.instanceBounds.insert(g.instanceBounds.begin() + static_cast<std::ptrdiff_t>(g.casters), box);
      ++g.casters;
    } else {
      g.instances.push_back(inst);
      g.instanceBounds.push_back(box);
    }
    ++stats_.instances;
  }
  // Surfaces whose texture is gone give theirs back.
  for (size_t i = 0; i < surfaces_.size();) {
    if (!surfaces_[i].source.expired()) {
      ++i;
      continue;
    }
    glDeleteTextures(1, &surfaces_[i].id);
    surfaces_.erase(surfaces_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Meshes nobody draws any more give their buffers back.
  for (size_t i = 0; i < gpuMeshes_.size();) {
    GpuMesh& g = gpuMeshes_[i];
    // The cache holds the mesh weakly, so it does not keep it alive. A mesh that is merely hidden
    // this frame keeps its buffers as long as someone still owns it.
    if (g.seen || !g.mesh.expired()) {
      ++i;
      continue;
    }
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    glDeleteVertexArrays(1, &g.vao);
    gpuMeshes_.erase(gpuMeshes_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Tells whether a world box can matter to a pass. For the camera that is overlap with its view;
// for the shadow pass the box must be within the sun's view and its shadow must be able to reach
// what the camera sees. With culling off, the answer is yes.
bool SceneRenderer::Shows(const PassView& pass, const Box& box) const {
  if (!pass.cull) return true;
  if (!pass.view.Overlaps(box.min, box.max)) return false;
  // A sun near the horizon throws shadows too far to follow.
  if (!pass.casters || pass.light.y > -0.1f) return true;
  // How far along the light a shadow runs before it has dropped by the box's height plus
  // kShadowDrop: a box 2 m high under a light with y -0.5 gives (2 + 3) / 0.5 = 10 m. The light's
  // direction has to be of unit length for this.
  const float reach = (box.max.y - box.min.y + kShadowDrop) / -pass.light.y;
  return pass.receivers.OverlapsSwept(box.min, box.max, pass.light * reach);
}

// Writes the instances this pass can see into the one instance buffer, mesh after mesh, opaque
// ones ahead of see-through ones. Each mesh notes where its two ranges begin and how long they
// are. A later call overwrites both buffer and ranges, so a pass has to be drawn before the next
// one is culled.
void SceneRenderer::CullInstances(const PassView& pass) {
  allInstances_.clear();
  for (auto& g : gpuMeshes_) {
    g.firstDrawn = allInstances_.size();
    // The casters stand first in the list, so the shadow pass just stops earlier.
    const size_t count = pass.casters ? g.casters : g.instances.size();
    for (size_t i = 0; i < count; ++i)
      if (Shows(pass, g.instanceBounds[i])) allInstances_.push_back(g.instances[i]);
    g.drawn = allInstances_.size() - g.firstDrawn;
    g.firstSeeThrough = allInstances_.size();
    for (size_t i = 0; i < g.seeThrough.size() && !pass.casters; ++i)
      if (Shows(pass, g.seeThroughBounds[i])) allInstances_.push_back(g.seeThrough[i]);
    g.drawnSeeThrough = allInstances_.size() - g.firstSeeThrough;
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const size_t bytes = allInstances_.size() * sizeof(Instance);
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // Orphan the old storage so the driver need not wait for the last pass's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), allInstances_.data());
}

// Gathers the scene's colliders that have no mesh renderer to show them: mesh colliders as cached
// GL meshes with a matrix each, boxes and wheels as one batch of world-space triangles. Triggers
// go to a list of their own, and only when they are asked for.
void SceneRenderer::CollectColliders(engine::Runtime& runtime, bool drawTriggers) {
  Collect(runtime, meshes_);
  for (auto& e : meshCache_) e.seen = false;
  drawnMeshes_.clear();
  drawnMeshModels_.clear();
  for (engine::MeshCollider* m : meshes_) {
    Color color;
    if (m->IsTrigger() || m->TriangleCount() == 0 || !MeshColor(*m, color)) continue;
    // Collider shapes go through the opaque pass, so an alpha from the material is overruled.
    color.a = 1.0f;
    MeshEntry& e = MeshFor(*m, color);
    e.seen = true;
    const engine::Transform& t = m->GetTransform();
    // Added in the order of meshes_. The list of entries is filled in that same order further
    // down, so equal indices belong together in DrawColliderMeshes.
    drawnMeshModels_.push_back(Mat4::Trs(t.Position(), t.Rotation(), t.LossyScale()));
    ++stats_.meshes;
    stats_.meshTriangles += e.vertexCount / 3;
  }
  for (size_t i = 0; i < meshCache_.size();) {
    if (meshCache_[i].seen) {
      ++i;
      continue;
    }
    // A collider that was not drawn this frame loses its buffers and gets new ones if it comes
    // back.
    glDeleteBuffers(1, &meshCache_[i].vbo);
    glDeleteVertexArrays(1, &meshCache_[i].vao);
    meshCache_.erase(meshCache_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Pointers only now: the erasing above may have moved entries.
  for (engine::MeshCollider* m : meshes_)
    for (const auto& e : meshCache_)
      if (e.collider.Get() == m) drawnMeshes_.push_back(&e);

  // Boxes and wheels move: one batch in world space, rebuilt every frame.
  opaque_.clear();
  // Emptied after the mesh loop, because MeshFor borrows this list while it builds.
  translucent_.clear();
  Collect(runtime, boxes_);
  for (engine::BoxCollider* b : boxes_) {
    if (b->IsTrigger()) {
      // The trigger's own renderer is not consulted: a shown trigger has the one pale blue.
      if (drawTriggers) {
        AddBox(*b, kTrigger, translucent_);
        ++stats_.triggers;
      }
      continue;
    }
    const engine::SceneObject& o = b->GetSceneObject();
    Color c;
    if (!RendererColor(o, TagColor(o, kNoMaterial), c)) continue;
    c.a = 1.0f;
    AddBox(*b, c, opaque_);
    ++stats_.boxes;
  }
  Collect(runtime, wheels_);
  for (engine::WheelCollider* w : wheels_) {
    // A wheel with a mesh of its own (a car body's wheel) is drawn as that mesh.
    const auto* r = FindRenderer(w->GetSceneObject());
    if (r && r->mesh) continue;
    AddWheel(*w, opaque_);
    ++stats_.wheels;
  }
}

// Builds the effects batch anew each frame, in world space: flat ribbons for trails, then
// camera-facing quads for particles. The puffs are turned toward one camera, and the same batch is
// used for the other views too.
void SceneRenderer::CollectEffects(engine::Runtime& runtime, Vec3 eye, Quat cameraRotation) {
  effects_.clear();
  const float now = runtime.GetTime().time;
  const auto& lists = runtime.Service<engine::RenderLists>();
  // Skid marks: flat ribbons a little above the road, so they never fight it.
  for (const auto& h : lists.trails) {
    const engine::TrailRenderer* t = h.Get();
    if (!t || !t->IsEnabledInScene()) continue;
    const auto& pts = t->Points();
    if (pts.size() < 2) continue;
    Color c = t->color;
    // Marks that have almost faded out are skipped, which saves blending quads nobody could see.
    c.a *= t->Opacity();
    if (c.a <= 0.01f) continue;
    ++stats_.trails;
    const Vec3 lift{0.0f, 0.025f, 0.0f};
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
      Vec3 along = pts[k + 1] - pts[k];
      // The ribbon's width is laid out flat, so a slope does not tilt it sideways: a step along +z
      // gives a side of +x, half the width long.
      along.y = 0.0f;
      const Vec3 side = Vec3{along.z, 0.0f, -along.x}.Normalized() * (0.5f * t->width);
      AddQuad(effects_, pts[k] - side + lift, pts[k + 1] - side + lift, pts[k + 1] + side + lift, pts[k] + side + lift,
              Vec3::Up(), c);
    }
  }
  // Smoke: quads that face the camera, growing and fading with age.
  const Vec3 right = cameraRotation * Vec3::Right(), up = cameraRotation * Vec3::Up();
  for (const auto& h : lists.particleSystems) {
    const engine::ParticleSystem* ps = h.Get();
    if (!ps || !ps->IsEnabledInScene()) continue;
    for (const engine::Particle& p : ps->Particles()) {
      const float age = ps->AgeFraction(p, now);
      // A fraction outside 0 to 1 means the particle has nothing to show at this time.
      if (age < 0.0f || age >= 1.0f) continue;
      const float half = 0.5f * engine::Lerp(ps->startSize, ps->endSize, age);
      const Color c = engine::Lerp(ps->startColor, ps->endColor, age);
      const Vec3 r = right * half, u = up * half;
      // A soft round puff: each corner carries its place on the disc in its normal,
      // which the effect shader turns into an alpha that fades to the rim.
      const std::uint8_t cr = Byte(c.r), cg = Byte(c.g), cb = Byte(c.b), ca = Byte(c.a);
      const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
      // The fade ends at length 1, where the disc touches the quad's edges; the corners lie at
      // 1.41 and are fully clear. The third number, 1, marks the quad as a puff for the shader.
      const Vec3 disc[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
      for (int k : {0, 1, 2, 0, 2, 3})
        effects_.push_back({corners[k].x, corners[k].y, corners[k].z, disc[k].x, disc[k].y, disc[k].z, cr, cg, cb, ca});
      ++stats_.particles;
    }
  }
  (void)eye;
}

// GL 3.3 draws have no first-instance argument, so a range is chosen by pointing the attributes at
// its first instance. The stride is a whole Instance, and a matrix column takes 16 bytes, four
// floats.
void SceneRenderer::PointInstances(const GpuMesh& g, size_t first) {
  glBindVertexArray(g.vao);
  const size_t base = first * sizeof(Instance);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(kInstanceLocation + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, model) + 16 * c));
  glVertexAttribPointer(kInstanceLocation + 4, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(kInstanceLocation + 5, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, emission)));
}

// Draws a range of one mesh's instances from the shared buffer. A small mesh, or one drawn without
// culling, goes in a single instanced call. A mesh cut into pieces is drawn one instance at a
// time, because different instances show different pieces.
void SceneRenderer::DrawMesh(const GpuMesh& g, const PassView& pass, size_t first, size_t count) {
  if (count == 0 || g.indexCount == 0) return;
  // Mirrored meshes have their winding reversed, so culling back faces would remove the wrong
  // side.
  if (pass.cull && !g.mirrored) glEnable(GL_CULL_FACE);
  else glDisable(GL_CULL_FACE);
  // The depth shader reads no surface, so the shadow pass saves the binding.
  if (!pass.casters) BindSurface(g.surface);
  int triangles = 0, drawn = 0;
  auto draw = [&](GLsizei from, GLsizei indices, size_t instances) {
    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<size_t>(from) * sizeof(std::uint32_t)),
                            static_cast<GLsizei>(instances));
    ++stats_.drawCalls;
    triangles += static_cast<int>(instances) * indices / 3;
  };
  if (g.chunks.empty() || !pass.cull) {
    PointInstances(g, first);
    draw(0, g.indexCount, count);
    drawn = static_cast<int>(count);
  } else {
    // Pieces next to each other in the index buffer go in one draw.
    for (size_t k = first; k < first + count; ++k) {
      PointInstances(g, k);
      Mat4 model;
      std::memcpy(model.m, allInstances_[k].model, sizeof model.m);
      GLsizei runFirst = 0, runCount = 0;
      for (const Chunk& c : g.chunks) {
        Box box;
        TransformBounds(model, c.bounds.min, c.bounds.max, box.min, box.max);
        if (!Shows(pass, box)) continue;
        ++drawn;
        // With pieces at 0 (30 indices), 30 (60) and 150 (30), the first two join into one draw of
        // 90 and the third starts a new run. A run count of 0 means that no run is open yet.
        if (runCount > 0 && runFirst + runCount == c.first) {
          runCount += c.count;
          continue;
        }
        if (runCount > 0) draw(runFirst, runCount, 1);
        runFirst = c.first;
        runCount = c.count;
      }
      // The last run has no piece after it to send it off.
      if (runCount > 0) draw(runFirst, runCount, 1);
    }
  }
  stats_.triangles += triangles;
  if (pass.casters) {
    stats_.shadowTriangles += triangles;
    stats_.shadowCasters += drawn;
  }
}

// Blended over what is drawn, each mesh's see-through instances from their own part of
// the instance buffer.
void SceneRenderer::DrawSeeThrough(const PassView& pass) {
  for (const auto& g : gpuMeshes_) {
    if (g.drawnSeeThrough == 0) continue;
    // A mesh in pieces may take several calls, so the see-through draws are counted as a
    // difference.
    const int before = stats_.drawCalls;
    DrawMesh(g, pass, g.firstSeeThrough, g.drawnSeeThrough);
    stats_.seeThroughDraws += stats_.drawCalls - before;
  }
  glDisable(GL_CULL_FACE);
}

void SceneRenderer::DrawInstances(const PassView& pass) {
  for (const auto& g : gpuMeshes_) DrawMesh(g, pass, g.firstDrawn, g.drawn);
  glDisable(GL_CULL_FACE);
}

void SceneRenderer::DrawColliderMeshes(GLint) {
  for (size_t i = 0; i < drawnMeshes_.size() && i < drawnMeshModels_.size(); ++i) {
    SetModel(drawnMeshModels_[i]);
    glBindVertexArray(drawnMeshes_[i]->vao);
    glDrawArrays(GL_TRIANGLES, 0, drawnMeshes_[i]->vertexCount);
    ++stats_.drawCalls;
    stats_.triangles += drawnMeshes_[i]->vertexCount / 3;
  }
  // The matrices set above would otherwise also move the batches drawn next, which are already in
  // world space.
  ConstantInstance();
}

// Gives the GL texture for a material's texture, uploading it at first sight. Without a texture,
// or with one whose pixels may not be read, the plain grey texel stands in. The owner is held
// weakly, and CollectRenderers deletes the copy once it has expired.
GLuint SceneRenderer::SurfaceFor(const engine::Texture2D* texture, const std::shared_ptr<engine::Texture2D>& owner) {
  if (!texture || !texture->IsReadable() || texture->Width() < 1 || texture->Height() < 1) return plainSurface_;
  // The address alone is not enough: a new texture may be created where a dead one used to be.
  for (const auto& t : surfaces_)
    if (t.key == texture && !t.source.expired()) return t.id;
  // First sight: its pixels go up once, with mipmaps, so the grain does not shimmer far off.
  std::vector<engine::Color> pixels;
  texture->GetPixels(pixels);
  std::vector<std::uint8_t> bytes(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    bytes[4 * i] = Byte(pixels[i].r);
    bytes[4 * i + 1] = Byte(pixels[i].g);
    bytes[4 * i + 2] = Byte(pixels[i].b);
    bytes[4 * i + 3] = Byte(pixels[i].a);
  }
  SurfaceTexture t;
  t.source = owner;
  t.key = texture;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The upload has disturbed a texture binding, so the remembered one is forgotten and the next
  // BindSurface binds for certain.
  boundSurface_ = 0;
  surfaces_.push_back(t);
  return t.id;
}

// Surfaces live on unit 1. The remembered id saves binding the same one again, and unit 0 is made
// active afterwards because the code around it counts on that.
void SceneRenderer::BindSurface(GLuint id) {
  if (id == boundSurface_) return;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, id);
  glActiveTexture(GL_TEXTURE0);
  boundSurface_ = id;
}

// Makes the shadow map's texture and framebuffer, or makes them again when the size changes; with
// the same size it does nothing. False means the framebuffer is incomplete, and the size of 0 then
// makes the next call try again.
bool SceneRenderer::EnsureShadowMap(int size) {
  if (shadowFbo_ && shadowSize_ == size) return true;
  if (!shadowTex_) glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Comparison turns a lookup into a lit or shadowed answer, as sampler2DShadow needs; together
  // with linear filtering GL can blend four such answers.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;  // glDrawBuffers: ES 3.0 has no glDrawBuffer
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  shadowSize_ = ok ? size : 0;
  return ok;
}

// The colour texture that a surface camera draws into, or 0 when this texture is no live target.
GLuint SceneRenderer::TargetTexture(const engine::Texture2D* texture) const {
  for (const auto& t : targets_)
    if (t.key == texture && !t.texture.expired()) return t.color;
  return 0;
}

// Finds or makes the framebuffer behind a render texture, with sides held to 1 to 4096. Null means
// that eight targets exist already, and the camera is then skipped. The pointer holds until
// another target is added or removed.
SceneRenderer::Target* SceneRenderer::TargetFor(const std::shared_ptr<engine::RenderTexture>& texture) {
  const int w = std::clamp(texture->Width(), 1, 4096), h = std::clamp(texture->Height(), 1, 4096);
  Target* t = nullptr;
  for (auto& e : targets_)
    if (e.key == texture.get() && !e.texture.expired()) t = &e;
  if (t && t->width == w && t->height == h) return t;
  if (!t) {
    if (targets_.size() >= 8) return nullptr;  // more surfaces than a screen has use for
    targets_.emplace_back();
    t = &targets_.back();
    glGenFramebuffers(1, &t->fbo);
    glGenTextures(1, &t->color);
    glGenRenderbuffers(1, &t->depth);
  }
  t->texture = texture;
  t->key = texture.get();
  // New storage has no picture in it, so a camera that draws on request has to draw again.
  t->drawnRequest = -1;
  t->width = w;
  t->height = h;
  glBindTexture(GL_TEXTURE_2D, t->color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, t->depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->depth);
  return t;
}

// Draws one frame into the framebuffer that is bound on entry. With no camera to draw from, or
// before Init, that framebuffer is just cleared. The statistics start from zero and add up over
// the views.
void SceneRenderer::Draw(engine::Runtime& runtime, int width, int height, bool drawTriggers) {
  stats_ = Stats{};
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  const engine::Camera* main = engine::Camera::Main();
  engine::Camera::AllCameras(cameras_);
  // A screen of menus may have no main camera but a surface camera (a showroom): the
  // effects then face that one.
  const engine::Camera* facing = main;
  for (const engine::Camera* c : cameras_)
    if (!facing && c->targetTexture) facing = c;
  // The plainest program exists once Init has succeeded, so its id also tells whether the renderer
  // is ready.
  if (facing && width > 0 && height > 0 && mains_[0][0].id) {
    // What every view shares: gathered once, facing the main camera.
    CollectRenderers(runtime);
    // After CollectRenderers, which borrows and empties the list that triggers are put into here.
    CollectColliders(runtime, drawTriggers);
    CollectEffects(runtime, facing->GetTransform().Position(), facing->GetTransform().Rotation());
    // Cameras with a render texture first, so this frame's surfaces show this frame.
    for (auto& t : targets_) t.seen = false;
    for (engine::Camera* c : cameras_) {
      if (!c->targetTexture || c == main) continue;
      Target* t = TargetFor(c->targetTexture);
      if (!t) continue;
      // Marked before the test below, so a target that keeps an older picture is not deleted for
      // want of drawing.
      t->seen = true;
      // Such a camera draws only when its render count has changed since the picture it has.
      if (!c->drawEveryFrame && t->drawnRequest == c->RenderCount()) continue;
      t->drawnRequest = c->RenderCount();
      glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
      DrawView(runtime, *c, t->width, t->height, false);
    }
    for (size_t i = 0; i < targets_.size();) {
      if (targets_[i].seen) {
        ++i;
        continue;
      }
      glDeleteFramebuffers(1, &targets_[i].fbo);
      glDeleteTextures(1, &targets_[i].color);
      glDeleteRenderbuffers(1, &targets_[i].depth);
      targets_.erase(targets_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The surface views have bound their own framebuffers; the main view belongs in the caller's.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }
  if (main && width > 0 && height > 0 && mains_[0][0].id) {
    stats_.camera = true;
    DrawView(runtime, *main, width, height, true);  // which clears the screen itself
    return;
  }
  const Color bg = main ? main->backgroundColor : Color(0.08f, 0.08f, 0.1f, 1.0f);
  glViewport(0, 0, width, height);
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws the gathered lists from one camera into the bound framebuffer. It may be called several
// times a frame, so it culls and uploads afresh for each view and sets the GL state it needs at
// the start.
void SceneRenderer::DrawView(engine::Runtime& runtime, const engine::Camera& view, int width, int height, bool shadows) {
  const engine::Camera* cam = &view;
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  const Color bg = cam->backgroundColor;
  const engine::Light* sun = engine::Light::Sun();
  glViewport(0, 0, width, height);
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glDepthMask(GL_TRUE);
  // Under a sun the sky is drawn over every pixel: only the depth needs clearing.
  glClear(sun ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const engine::Transform& ct = cam->GetTransform();
  const Vec3 eye = ct.Position();
  const Quat camRot = ct.Rotation();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // Keeps the near plane off 0 and the far plane beyond it, as the projections divide by their
  // difference.
  const float nearClip = std::max(cam->nearClip, 1e-3f), farClip = std::max(cam->farClip, nearClip + 1e-3f);
  const Mat4 proj = cam->orthographic ? Mat4::Orthographic(std::max(cam->orthographicSize, 1e-3f), aspect, nearClip, farClip)
                                      : Mat4::Perspective(engine::Clamp(cam->fieldOfView, 1.0f, 179.0f), aspect, nearClip, farClip);
  const Mat4 viewProj = proj * Mat4::View(eye, camRot);

  const auto& rs = runtime.Service<engine::RenderSettings>();
  const auto& qs = runtime.Service<engine::QualitySettings>();
  // Toward the light; without a sun the old fixed key light.
  const Vec3 toLight = sun ? (sun->Direction() * -1.0f).Normalized() : Vec3(0.35f, 0.85f, -0.4f).Normalized();
  const Color sunColor = sun ? sun->color * sun->intensity : Color::White();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  // The engine's meshes wind their faces clockwise seen from outside once the view has
  // flipped z for GL.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  PassView pass;
  // One setting governs both kinds of culling, boxes against the view and back faces in DrawMesh.
  pass.cull = rs.culling;
  pass.view = Frustum::Of(viewProj);

  // Shadow pass: the sun looks at a square in front of the camera, as big as the
  // quality's shadow distance.
  int shadowMode = 0;
  Mat4 lightViewProj;
  if (shadows && sun && sun->castShadows && qs.shadows != engine::ShadowQuality::Disable && qs.shadowDistance > 0.0f &&
      EnsureShadowMap(ShadowMapSize(qs.QualityLevel()))) {
    // Four lookups need both ShadowQuality::All and level 4 or higher; otherwise shadows get one.
    shadowMode = qs.shadows == engine::ShadowQuality::All && FourTapShadows(qs.QualityLevel()) ? 2 : 1;
    Vec3 flat = camRot * Vec3::Forward();
    flat.y = 0.0f;
    flat = flat.Normalized();
    // With a shadow distance of 50 the square is 60 m across and centred 20 m ahead, so it reaches
    // from 10 m behind the camera to 50 m in front.
    const float radius = 0.6f * qs.shadowDistance;
    const Vec3 centre = eye + flat * (0.4f * qs.shadowDistance);
    const Vec3 lightDir = sun->Direction().Normalized();
    // The sun's camera stands back by the radius and 60 m more, so tall things between it and the
    // square are still within its depth range. The centre lies halfway through that range.
    const float back = radius + 60.0f;
    lightViewProj = Mat4::Orthographic(radius, 1.0f, 0.1f, 2.0f * back) *
                    Mat4::View(centre - lightDir * back, Quat::LookRotation(lightDir, std::fabs(lightDir.y) > 0.99f ? Vec3::Forward() : Vec3::Up()));
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths a little away from the light, so that lit faces do not shadow
    // themselves in stripes.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.lightViewProj, 1, GL_FALSE, lightViewProj.m);
    ConstantInstance();
    // Copied from the camera's pass, whose view becomes the receivers: a caster outside the
    // picture still counts when its shadow falls into it.
    PassView casters = pass;
    casters.casters = true;
    casters.receivers = pass.view;
    casters.view = Frustum::Of(lightViewProj);
    casters.light = lightDir;
    CullInstances(casters);
    DrawInstances(casters);
    if (!opaque_.empty()) {
      UploadDynamic(opaque_, dynamicVao_, dynamicVbo_, dynamicCapacity_);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(opaque_.size()));
      ++stats_.drawCalls;
      stats_.triangles += static_cast<int>(opaque_.size() / 3);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
    stats_.shadowMapSize = shadowSize_;
  }

  int fogMode = 0;
  // Fog grows with the distance from a viewpoint; a map seen straight down has none.
  if (rs.fog && !cam->orthographic) fogMode = rs.fogMode == engine::FogMode::Linear ? 1 : rs.fogMode == engine::FogMode::Exponential ? 2 : 3;
  Program* chosen = MainFor(shadowMode, fogMode, nullptr);
  // A variant that did not build gives way to the one without shadows and fog, so the scene still
  // shows.
  const Program& prog = chosen ? *chosen : mains_[0][0];
  glUseProgram(prog.id);
  glUniformMatrix4fv(prog.viewProj, 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(prog.lightViewProj, 1, GL_FALSE, lightViewProj.m);
  glUniform3f(prog.lightDir, toLight.x, toLight.y, toLight.z);
  glUniform3f(prog.lightColor, sunColor.r, sunColor.g, sunColor.b);
  glUniform3f(prog.ambient, rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
  glUniform3f(prog.cameraPos, eye.x, eye.y, eye.z);
  glUniform3f(prog.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glUniform3f(prog.fogParams, rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity);
  glUniform1f(prog.shadowStrength, sun ? engine::Clamp01(sun->shadowStrength) : 0.0f);
  glUniform2f(prog.shadowTexel, shadowSize_ ? 1.0f / shadowSize_ : 0.0f, shadowSize_ ? 1.0f / shadowSize_ : 0.0f);
  glUniform1i(prog.unlit, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowMode ? shadowTex_ : 0);
  glUniform1i(prog.shadowMap, 0);
  glUniform1i(prog.surface, 1);
  glUniform1f(prog.surfaceScale, kSurfaceRepeat);
  // Other code may have used unit 1 since the last view, so the remembered binding is not relied
  // on.
  boundSurface_ = 0;
  BindSurface(plainSurface_);

  // The shadow pass has left its own choice in the instance buffer; this one replaces it with what
  // the camera sees, see-through instances included.
  CullInstances(pass);
  DrawInstances(pass);
  // The last mesh may have left its texture bound, and collider shapes are drawn without grain.
  BindSurface(plainSurface_);
  DrawColliderMeshes(-1);
  if (!opaque_.empty()) {
    // Uploaded here in any case, as the shadow pass may not have run for this view.
    UploadDynamic(opaque_, dynamicVao_, dynamicVbo_, dynamicCapacity_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(opaque_.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(opaque_.size() / 3);
  }
  // Sky under a sun: the camera's background at the top, paler (or the fog's colour) at
  // the horizon, clouds drifting over it. Without a sun the background stays the
  // camera's plain colour. Drawn after the opaque scene at the far plane, so only the
  // pixels nothing covers pay for it.
  const Color top = bg;
  // With fog the horizon takes its colour, so that distant ground fades into the sky without an
  // edge.
  const Color horizon = rs.fog ? rs.fogColor : engine::Lerp(bg, Color::White(), 0.55f);
  if (sun) {
    Mat4 inv;
    if (InvertMatrix(viewProj, inv)) {
      // The sky lies at the far plane and passes the less-or-equal test where nothing was drawn;
      // it has no depth to leave behind.
      glDepthMask(GL_FALSE);
      glUseProgram(sky_.id);
      glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, inv.m);
      glUniform3f(sky_.cameraPos, eye.x, eye.y, eye.z);
      glUniform3f(sky_.skyTop, top.r, top.g, top.b);
      glUniform3f(sky_.skyHorizon, horizon.r, horizon.g, horizon.b);
      glUniform3f(sky_.lightDir, toLight.x, toLight.y, toLight.z);
      glUniform3f(sky_.lightColor, sun ? sunColor.r : 0.0f, sun ? sunColor.g : 0.0f, sun ? sunColor.b : 0.0f);
      // The shader makes its three corners from the vertex number, so this array is empty, but a
      // core profile draws nothing without one bound.
      glBindVertexArray(skyVao_);
      glUniform1f(sky_.time, static_cast<float>(runtime.GetTime().time));
      // Unit 2: units 0 and 1 keep the shadow map and surface for what is drawn after the sky.
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_2D, cloudTex_);
      glUniform1i(sky_.clouds, 2);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
      ++stats_.drawCalls;
      glDepthMask(GL_TRUE);
    }
  }
  // The sky has switched programs; the uniforms set earlier are still stored in this one.
  glUseProgram(prog.id);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DrawSeeThrough(pass);
  // From here on nothing writes depth, so overlapping puffs and triggers blend with each other
  // instead of hiding what comes after them. The depth test stays on, and solid things still cover
  // them.
  glDepthMask(GL_FALSE);
  if (!effects_.empty()) {
    glUniform1i(prog.unlit, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the effects toward the viewer, so skid marks close to the road are not lost in it at a
    // distance.
    glPolygonOffset(-1.0f, -2.0f);
    UploadDynamic(effects_, effectVao_, effectVbo_, effectCapacity_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(effects_.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(effects_.size() / 3);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Triggers come next through the same program and are lit like solid shapes.
    glUniform1i(prog.unlit, 0);
  }
  if (!translucent_.empty()) {
    UploadDynamic(translucent_, triggerVao_, triggerVbo_, triggerCapacity_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(translucent_.size()));
    ++stats_.drawCalls;
  }
  // Depth writes have to be on again for later clears, as glClear obeys this mask too.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Leaves no texture, vertex array or program of this view bound for whatever draws next.
  BindSurface(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace frontend
