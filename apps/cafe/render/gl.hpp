#pragma once
// One place that picks the OpenGL headers: desktop OpenGL 3.3 core here, OpenGL ES 3.0 on
// phones and in the browser (WebGL 2). The shaders are written once for both; only their first
// line differs.
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

namespace cafe_app {

// The first lines of every shader for the context in use.
inline const char* shader_preamble(bool gles) {
  return gles ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
}

}  // namespace cafe_app
