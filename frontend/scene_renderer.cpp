#include "frontend/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"

namespace frontend {

using engine::Color;
using engine::Quat;
using engine::Vec3;

namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform float uAlpha;
out vec4 fragColor;
void main() {
  vec3 toEye = uCameraPos - vWorld;
  vec3 n = normalize(vNormal);
  // Lit from whichever side faces the eye, so mesh winding does not matter.
  if (dot(n, toEye) < 0.0) n = -n;
  float diffuse = max(dot(n, uLightDir), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 color = vColor.rgb * (uAmbient + 0.3 * sky + 0.7 * diffuse);
  float d = length(toEye);
  float f = 1.0;
  if (uFogMode == 1) f = (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4);
  else if (uFogMode == 2) f = exp(-uFogParams.z * d);
  else if (uFogMode == 3) f = exp(-(uFogParams.z * d) * (uFogParams.z * d));
  color = mix(uFogColor, color, clamp(f, 0.0, 1.0));
  fragColor = vec4(color, vColor.a * uAlpha);
}
)";

const Color kNoMaterial{0.6f, 0.6f, 0.6f, 1.0f};
const Color kRoad{0.2f, 0.2f, 0.22f, 1.0f};
const Color kWall{0.72f, 0.3f, 0.26f, 1.0f};
const Color kGround{0.34f, 0.52f, 0.26f, 1.0f};
const Color kTyre{0.09f, 0.09f, 0.1f, 1.0f};
const Color kTyreMark{0.22f, 0.22f, 0.24f, 1.0f};
const Color kTrigger{0.3f, 0.8f, 1.0f, 0.18f};
constexpr int kWheelSegments = 16;

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(engine::Clamp01(v) * 255.0f)); }

GLuint Compile(GLenum type, const char* source, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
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
const engine::MeshRenderer* FindRenderer(const engine::GameObject& object) {
  if (const auto* r = object.GetComponent<engine::MeshRenderer>()) return r;
  if (const auto* r = object.GetComponentInChildren<engine::MeshRenderer>()) return r;
  return object.GetComponentInParent<engine::MeshRenderer>();
}

// The material colour of that renderer, `fallback` without one; false when the
// renderer hides the object.
bool RendererColor(const engine::GameObject& object, Color fallback, Color& out) {
  const auto* r = FindRenderer(object);
  if (!r) {
    out = fallback;
    return true;
  }
  if (!r->Enabled() || !r->visible) return false;
  out = r->sharedMaterial ? r->sharedMaterial->color : fallback;
  return true;
}

Color TagColor(const engine::GameObject& object, Color otherwise) {
  if (object.CompareTag("Road")) return kRoad;
  if (object.CompareTag("Wall")) return kWall;
  return otherwise;
}

template <class T>
void Collect(engine::Runtime& runtime, std::vector<T*>& out) {
  out.clear();
  if (runtime.HasActiveScene()) runtime.ActiveScene().FindObjectsOfType<T>(out);
  runtime.PersistentScene().FindObjectsOfType<T>(out);
}

}  // namespace

SceneRenderer::~SceneRenderer() { Shutdown(); }

void SceneRenderer::Shutdown() {
  for (auto& e : meshCache_) {
    glDeleteBuffers(1, &e.vbo);
    glDeleteVertexArrays(1, &e.vao);
  }
  meshCache_.clear();
  if (dynamicVbo_) glDeleteBuffers(1, &dynamicVbo_);
  if (triggerVbo_) glDeleteBuffers(1, &triggerVbo_);
  if (dynamicVao_) glDeleteVertexArrays(1, &dynamicVao_);
  if (triggerVao_) glDeleteVertexArrays(1, &triggerVao_);
  if (program_) glDeleteProgram(program_);
  dynamicVbo_ = triggerVbo_ = dynamicVao_ = triggerVao_ = program_ = 0;
}

bool SceneRenderer::Init(std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link failed: ") + log;
    Shutdown();
    return false;
  }
  uModel_ = glGetUniformLocation(program_, "uModel");
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uNormalMat_ = glGetUniformLocation(program_, "uNormalMat");
  uLightDir_ = glGetUniformLocation(program_, "uLightDir");
  uAmbient_ = glGetUniformLocation(program_, "uAmbient");
  uCameraPos_ = glGetUniformLocation(program_, "uCameraPos");
  uFogMode_ = glGetUniformLocation(program_, "uFogMode");
  uFogColor_ = glGetUniformLocation(program_, "uFogColor");
  uFogParams_ = glGetUniformLocation(program_, "uFogParams");
  uAlpha_ = glGetUniformLocation(program_, "uAlpha");

  for (auto [vao, vbo] : {std::pair{&dynamicVao_, &dynamicVbo_}, std::pair{&triggerVao_, &triggerVbo_}}) {
    glGenVertexArrays(1, vao);
    glGenBuffers(1, vbo);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    SetupAttributes();
  }
  glBindVertexArray(0);
  opaque_.reserve(4096);
  return true;
}

void SceneRenderer::SetupAttributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
}

bool SceneRenderer::MeshColor(const engine::MeshCollider& mesh, Color& out) {
  const engine::GameObject& o = mesh.GetGameObject();
  return RendererColor(o, TagColor(o, kGround), out);
}

void SceneRenderer::AddTriangle(std::vector<Vertex>& out, Vec3 a, Vec3 b, Vec3 c, Color color) {
  const Vec3 n = engine::Cross(b - a, c - a).Normalized();
  const std::uint8_t r = Byte(color.r), g = Byte(color.g), bl = Byte(color.b), al = Byte(color.a);
  for (const Vec3& p : {a, b, c}) out.push_back({p.x, p.y, p.z, n.x, n.y, n.z, r, g, bl, al});
}

void SceneRenderer::AddBox(const engine::BoxCollider& box, Color color, std::vector<Vertex>& out) {
  const engine::Transform& t = box.GetTransform();
  const Vec3 pos = t.Position(), scale = t.LossyScale();
  const Quat rot = t.Rotation();
  Vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    const Vec3 local = box.center + engine::Scale(box.size, Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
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
  const float radius = std::max(wheel.radius, 0.01f);
  const float halfWidth = std::max(0.08f, radius * 0.35f);
  const Vec3 axle = rot * Vec3::Right() * halfWidth, up = rot * Vec3::Up(), fwd = rot * Vec3::Forward();
  for (int i = 0; i < kWheelSegments; ++i) {
    const float a0 = 2.0f * engine::kPi * static_cast<float>(i) / kWheelSegments;
    const float a1 = 2.0f * engine::kPi * static_cast<float>(i + 1) / kWheelSegments;
    const Vec3 r0 = (fwd * std::cos(a0) + up * std::sin(a0)) * radius;
    const Vec3 r1 = (fwd * std::cos(a1) + up * std::sin(a1)) * radius;
    // Every other segment a shade lighter, so the spin shows.
    const Color c = i % 2 ? kTyreMark : kTyre;
    AddTriangle(out, pos + r0 - axle, pos + r1 - axle, pos + r1 + axle, c);
    AddTriangle(out, pos + r0 - axle, pos + r1 + axle, pos + r0 + axle, c);
    AddTriangle(out, pos - axle, pos + r1 - axle, pos + r0 - axle, c);
    AddTriangle(out, pos + axle, pos + r0 + axle, pos + r1 + axle, c);
  }
}

SceneRenderer::MeshEntry& SceneRenderer::MeshFor(engine::MeshCollider& mesh, Color color) {
  MeshEntry* entry = nullptr;
  for (auto& e : meshCache_)
    if (e.collider.Get() == &mesh) {
      entry = &e;
      break;
    }
  const auto& v = mesh.Vertices();
  const auto& idx = mesh.Indices();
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
  translucent_.clear();
  const size_t n = v.size();
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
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

void SceneRenderer::UploadDynamic(const std::vector<Vertex>& vertices, GLuint vao, GLuint vbo, size_t& capacity) {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const size_t bytes = vertices.size() * sizeof(Vertex);
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  // Orphan the old storage so the driver need not wait for last frame's draw.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

void SceneRenderer::SetUniforms(const Mat4& model, Quat rotation, Vec3 scale) {
  float normal[9];
  NormalMatrix(rotation, scale, normal);
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, model.m);
  glUniformMatrix3fv(uNormalMat_, 1, GL_FALSE, normal);
}

void SceneRenderer::Draw(engine::Runtime& runtime, int width, int height, bool drawTriggers) {
  stats_ = Stats{};
  const engine::Camera* cam = engine::Camera::Main();
  const Color bg = cam ? cam->backgroundColor : Color(0.08f, 0.08f, 0.1f, 1.0f);
  glViewport(0, 0, width, height);
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam || width <= 0 || height <= 0 || !program_) return;
  stats_.camera = true;

  const engine::Transform& ct = cam->GetTransform();
  const Vec3 eye = ct.Position();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float nearClip = std::max(cam->nearClip, 1e-3f), farClip = std::max(cam->farClip, nearClip + 1e-3f);
  const Mat4 proj = cam->orthographic ? Mat4::Orthographic(std::max(cam->orthographicSize, 1e-3f), aspect, nearClip, farClip)
                                      : Mat4::Perspective(engine::Clamp(cam->fieldOfView, 1.0f, 179.0f), aspect, nearClip, farClip);
  const Mat4 viewProj = proj * Mat4::View(eye, ct.Rotation());

  const auto& rs = runtime.Service<engine::RenderSettings>();
  const Vec3 light = Vec3(0.35f, 0.85f, -0.4f).Normalized();

  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m);
  glUniform3f(uLightDir_, light.x, light.y, light.z);
  glUniform3f(uAmbient_, rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
  glUniform3f(uCameraPos_, eye.x, eye.y, eye.z);
  int fogMode = 0;
  if (rs.fog) fogMode = rs.fogMode == engine::FogMode::Linear ? 1 : rs.fogMode == engine::FogMode::Exponential ? 2 : 3;
  glUniform1i(uFogMode_, fogMode);
  glUniform3f(uFogColor_, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glUniform3f(uFogParams_, rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity);
  glUniform1f(uAlpha_, 1.0f);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);

  // Static meshes, each in its own buffer with its transform as the model matrix.
  Collect(runtime, meshes_);
  for (auto& e : meshCache_) e.seen = false;
  for (engine::MeshCollider* m : meshes_) {
    Color color;
    if (m->isTrigger || m->TriangleCount() == 0 || !MeshColor(*m, color)) continue;
    color.a = 1.0f;
    MeshEntry& e = MeshFor(*m, color);
    e.seen = true;
    const engine::Transform& t = m->GetTransform();
    SetUniforms(Mat4::Trs(t.Position(), t.Rotation(), t.LossyScale()), t.Rotation(), t.LossyScale());
    glBindVertexArray(e.vao);
    glDrawArrays(GL_TRIANGLES, 0, e.vertexCount);
    ++stats_.meshes;
    stats_.meshTriangles += e.vertexCount / 3;
  }
  for (size_t i = 0; i < meshCache_.size();) {
    if (meshCache_[i].seen) {
      ++i;
      continue;
    }
    glDeleteBuffers(1, &meshCache_[i].vbo);
    glDeleteVertexArrays(1, &meshCache_[i].vao);
    meshCache_.erase(meshCache_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // Boxes and wheels move: one batch in world space, rebuilt every frame.
  opaque_.clear();
  translucent_.clear();
  Collect(runtime, boxes_);
  for (engine::BoxCollider* b : boxes_) {
    if (b->isTrigger) {
      if (drawTriggers) {
        AddBox(*b, kTrigger, translucent_);
        ++stats_.triggers;
      }
      continue;
    }
    const engine::GameObject& o = b->GetGameObject();
    Color c;
    if (!RendererColor(o, TagColor(o, kNoMaterial), c)) continue;
    c.a = 1.0f;
    AddBox(*b, c, opaque_);
    ++stats_.boxes;
  }
  Collect(runtime, wheels_);
  for (engine::WheelCollider* w : wheels_) {
    AddWheel(*w, opaque_);
    ++stats_.wheels;
  }
  SetUniforms(Mat4::Identity(), Quat::Identity(), Vec3::One());
  if (!opaque_.empty()) {
    UploadDynamic(opaque_, dynamicVao_, dynamicVbo_, dynamicCapacity_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(opaque_.size()));
  }
  if (!translucent_.empty()) {
    UploadDynamic(translucent_, triggerVao_, triggerVbo_, triggerCapacity_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(translucent_.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace frontend
