/*
 * Builds one OpenGL program from a vertex and a fragment body, putting the context's preamble in
 * front of each, and hands the caller the program to delete.
 */
#include "apps/cafe/render/gl_program.hpp"

#include <stdexcept>
#include <string>

namespace cafe_app {

GLuint compile_program(bool gles, const char* vertex, const char* fragment) {
  auto stage = [&](GLenum kind, const char* body) {
    GLuint s = glCreateShader(kind);
    const char* sources[] = {shader_preamble(gles), body};
    glShaderSource(s, 2, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetShaderInfoLog(s, sizeof(log), nullptr, log);
      glDeleteShader(s);
      throw std::runtime_error(std::string("shader: ") + log);
    }
    return s;
  };
  GLuint vs = stage(GL_VERTEX_SHADER, vertex), fs = stage(GL_FRAGMENT_SHADER, fragment);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only flags it; the driver frees it together with the program, so
  // the caller has one handle to look after.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof(log), nullptr, log);
    glDeleteProgram(p);
    throw std::runtime_error(std::string("shader link: ") + log);
  }
  return p;
}

}  // namespace cafe_app
