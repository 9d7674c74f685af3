#include "apps/cafe/window/gl_window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace cafe_app {
namespace {

bool try_context(SDL_Window*& window, SDL_GLContext& context, bool gles, int width, int height) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The scene is drawn multisampled off screen and copied into the window, which OpenGL ES
  // (and WebGL) allow only between buffers of one format: the window's must have alpha too.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  window =
      SDL_CreateWindow("Internet Cafe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                       height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return false;
  context = SDL_GL_CreateContext(window);
  if (!context) {
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
  }
  return true;
}

}  // namespace

GlWindow::GlWindow(int width, int height, bool vsync) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw WindowUnavailable(std::string("SDL video: ") + SDL_GetError());
  // Game controllers play too; a machine without the subsystem simply has none.
  controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  const char* force_gles = std::getenv("CAFE_GLES");
  gles_ = force_gles && std::string(force_gles) == "1";
  if (!try_context(window_, context_, gles_, width, height)) {
    // Where desktop OpenGL 3.3 is missing, the phones' OpenGL ES 3.0 serves the same shaders.
    gles_ = !gles_;
    if (!try_context(window_, context_, gles_, width, height)) {
      const std::string why = SDL_GetError();
      if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      throw WindowUnavailable("no OpenGL 3.3 or OpenGL ES 3.0 context: " + why);
    }
  }
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);
}

GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 GlWindow::pixels() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

glm::ivec2 GlWindow::points() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

void GlWindow::present() {
  SDL_GL_SwapWindow(window_);
}

bool GlWindow::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void GlWindow::toggle_fullscreen() {
  if (!fullscreen()) {
    SDL_GetWindowSize(window_, &windowed_.x, &windowed_.y);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    // Not every window manager (or none, under a bare X server) gives the old size back.
    if (windowed_.x > 0) SDL_SetWindowSize(window_, windowed_.x, windowed_.y);
  }
}

glm::ivec2 GlWindow::windowed_size() const {
  return fullscreen() && windowed_.x > 0 ? windowed_ : points();
}

}  // namespace cafe_app
