#pragma once
// OpenGL 3.3 entry points straight from GLVND's libOpenGL (ImGui's bundled loader
// casts function pointers in a way UBSan rejects, so everything includes this
// instead); in the browser, WebGL2, which is OpenGL ES 3.0.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <string>
#include <string_view>

namespace frontend {

// The GLSL version line of this GL: shaders are written for "#version 330 core";
// ES 3.0 takes "#version 300 es" and wants default precisions.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslVersion = "#version 300 es";
inline constexpr const char* kGlslPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
inline constexpr const char* kGlslVersion = "#version 330 core";
inline constexpr const char* kGlslPreamble = "#version 330 core\n";
#endif

// A shader's source with its first line, "#version 330 core", made this GL's.
inline std::string ForThisGl(std::string_view source) {
  constexpr std::string_view desktop = "#version 330 core";
  if (source.substr(0, desktop.size()) != desktop) return std::string(source);
  std::string out = kGlslPreamble;
  const size_t eol = source.find('\n');
  if (eol != std::string_view::npos) out.append(source.substr(eol + 1));
  return out;
}

}  // namespace frontend
