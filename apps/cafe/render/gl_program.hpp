#pragma once
// Compiling a shader program written once for GL 3.3 core and GLES 3.0 (shader_preamble()).
#include "apps/cafe/render/gl.hpp"

namespace cafe_app {

// Compiles and links; throws std::runtime_error with the driver's log when either fails.
GLuint compile_program(bool gles, const char* vertex, const char* fragment);

}  // namespace cafe_app
