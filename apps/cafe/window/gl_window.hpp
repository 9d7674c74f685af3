#pragma once
// The window and its OpenGL context: desktop OpenGL 3.3 where there is one, the phones' OpenGL
// ES 3.0 otherwise (or when CAFE_GLES=1 asks for it). Nothing here knows the game.
#include <SDL2/SDL_video.h>

#include <glm/glm.hpp>
#include <stdexcept>

namespace cafe_app {

// The window or its OpenGL context cannot be opened here (no display, no driver).
class WindowUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GlWindow {
 public:
  // Opens the window (width x height points) with a current context. Throws WindowUnavailable.
  GlWindow(int width, int height, bool vsync);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  bool gles() const { return gles_; }
  glm::ivec2 pixels() const;  // of the drawable, at least 1 x 1
  glm::ivec2 points() const;  // the window's size in the units of mouse events, at least 1 x 1
  void present();
  // Full screen at the desktop's resolution, or back to the window it was.
  void toggle_fullscreen();
  bool fullscreen() const;
  // The window's size when not full screen (what to open at next time), in points.
  glm::ivec2 windowed_size() const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool gles_ = false;
  glm::ivec2 windowed_{0};    // the size before going full screen
  bool controllers_ = false;  // the game controller subsystem is up
};

}  // namespace cafe_app
