#pragma once
// OpenGL 3.3 entry points straight from GLVND's libOpenGL. ImGui's bundled loader
// casts function pointers in a way UBSan rejects, so everything includes this instead.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
