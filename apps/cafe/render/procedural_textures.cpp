/*
 * Paints small pictures by formula: a table pairs each name with a function from a point (u, v) to
 * a colour, and procedural_texture() runs the matching one for each texel. The noise is built up
 * from lattice() through noise() to fbm() and keeps no random state, so a name gives the same
 * bytes each time. The list of names is read off the same table, so an entry added there shows up
 * in both.
 */
#include "apps/cafe/render/procedural_textures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>

namespace cafe_app {
namespace {

constexpr int N = kProceduralTextureSize;

// Value noise on a lattice that wraps at the texture's edge, so every texture tiles.
float lattice(int x, int y, int period) {
  // The second modulo brings negatives into range: with period 8, -1 stays -1 and then becomes 7,
  // while 8 becomes 0.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Blends the four lattice values around the point with smoothed weights, whose slope is zero at a
// cell's borders, so no creases show there. With period 8, x = 7.5 blends columns 7 and 8, and 8
// wraps to 0, the column the left edge starts from.
float noise(float x, float y, int period) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - ix, fy = y - iy;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = lattice(ix, iy, period), b = lattice(ix + 1, iy, period);
  const float c = lattice(ix, iy + 1, period), d = lattice(ix + 1, iy + 1, period);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

// Several octaves of noise at u, v in [0, 1).
float fbm(float u, float v, int base_period) {
  float sum = 0, amp = 0.5f, total = 0;
  // Frequency and period double together, so each octave still wraps where u or v reaches 1. The
  // weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375; dividing by that brings the result back
  // to 0 to 1.
  for (int o = 0, p = base_period; o < 4; ++o, p *= 2, amp *= 0.5f) {
    sum += amp * noise(u * p, v * p, p);
    total += amp;
  }
  return sum / total;
}

using Shader = std::function<glm::vec3(float u, float v)>;

glm::vec3 rgb(int r, int g, int b) {
  return glm::vec3(r, g, b) / 255.0f;
}

// Built on first use and kept for the program's life, so references into it stay valid.
const std::vector<std::pair<std::string, Shader>>& shaders() {
  static const std::vector<std::pair<std::string, Shader>> all = {
      {"tiles",
       [](float u, float v) {  // 4x4 floor tiles with grout
         const float gu = std::fmod(u * 4, 1.0f), gv = std::fmod(v * 4, 1.0f);
         // A tile is 64 texels wide, so 0.04 of it gives a line of 3 texels.
         const bool grout = gu < 0.04f || gv < 0.04f;
         const float n = fbm(u, v, 8) * 0.12f;
         return grout ? rgb(120, 118, 112) : rgb(214, 210, 198) * (0.94f + n);
       }},
      {"planks",
       [](float u, float v) {  // wooden floorboards, 4 boards with staggered joints
         const int board = static_cast<int>(v * 4);
         // Each board shifts its joint by 0.37: board 0 has it at u = 0, board 1 at 0.63, board 2
         // at 0.26.
         const float along = std::fmod(u + board * 0.37f, 1.0f);
         const float gap = std::fmod(v * 4, 1.0f) < 0.05f || along < 0.01f;
         const float grain = fbm(u * 0.25f, v * 3 + board, 16);
         glm::vec3 wood = glm::mix(rgb(122, 80, 46), rgb(170, 118, 70), grain) *
                          (0.9f + 0.1f * lattice(board, 0, 64));
         return gap ? wood * 0.45f : wood;
       }},
      {"plaster",
       [](float u, float v) { return rgb(226, 220, 206) * (0.92f + 0.1f * fbm(u, v, 16)); }},
      {"asphalt",
       [](float u, float v) {
         // The speck lattice has one cell per texel, so about 3 in 100 single texels come out
         // brighter.
         const float n = fbm(u, v, 32),
                     speck = lattice(static_cast<int>(u * N), static_cast<int>(v * N), N);
         return rgb(70, 72, 76) * (0.8f + 0.35f * n) + glm::vec3(speck > 0.97f ? 0.12f : 0.0f);
       }},
      {"brick",
       [](float u, float v) {  // 8 courses of bricks in running bond
         const int row = static_cast<int>(v * 8);
         const float bu = std::fmod(u * 4 + (row % 2) * 0.5f, 1.0f), bv = std::fmod(v * 8, 1.0f);
         const bool mortar = bu < 0.05f || bv < 0.1f;
         const float n = fbm(u, v, 16);
         // The tone, 0.85 to 1.05, comes from the brick's column and row rather than from the
         // texel, which sets bricks apart.
         const float tone =
             0.85f + 0.2f * lattice(static_cast<int>(u * 4 + (row % 2) * 0.5f), row, 64);
         return mortar ? rgb(190, 184, 170) : rgb(150, 68, 48) * tone * (0.9f + 0.15f * n);
       }},
      {"ceiling",
       [](float u, float v) {  // 2x2 suspended ceiling panels in a thin metal grid, pitted
         const float gu = std::fmod(u * 2, 1.0f), gv = std::fmod(v * 2, 1.0f);
         if (gu < 0.025f || gv < 0.025f) return rgb(176, 178, 182);
         const float pit = lattice(static_cast<int>(u * 96), static_cast<int>(v * 96), 96);
         return rgb(236, 234, 228) * (0.95f + 0.05f * fbm(u, v, 8)) * (pit > 0.9f ? 0.9f : 1.0f);
       }},
      {"blocks",
       [](float u, float v) {  // painted concrete blocks: 4 courses of 2, in running bond
         const int row = static_cast<int>(v * 4);
         const float bu = std::fmod(u * 2 + (row % 2) * 0.5f, 1.0f), bv = std::fmod(v * 4, 1.0f);
         const bool joint = bu < 0.02f || bv < 0.04f;
         const float n = fbm(u, v, 32);
         return joint ? rgb(170, 170, 166) : rgb(214, 214, 208) * (0.9f + 0.12f * n);
       }},
      {"carpet",
       [](float u, float v) {
         const float n = fbm(u, v, 64);
         return glm::mix(rgb(48, 62, 92), rgb(72, 88, 124), n);
       }},
      {"screen",
       [](float u, float v) {  // a desktop: a blue sky picture, a taskbar and windows
         // v grows downwards, and later steps paint over earlier ones: sky, window with its title
         // bar, 12 lines of text, taskbar.
         glm::vec3 c = glm::mix(rgb(60, 140, 220), rgb(150, 210, 250), v);
         if (u > 0.1f && u < 0.55f && v > 0.15f && v < 0.6f)
           c = v < 0.2f ? rgb(40, 70, 140) : rgb(240, 240, 236);
         if (u > 0.14f && u < 0.5f && v > 0.25f && v < 0.55f && std::fmod(v * 40, 1.0f) < 0.4f)
           c = rgb(120, 120, 128);
         if (v > 0.92f) c = rgb(30, 34, 44);
         return c;
       }},
      {"keys",
       [](float u, float v) {  // keyboard keys on a dark tray
         const float ku = std::fmod(u * 15, 1.0f), kv = std::fmod(v * 5, 1.0f);
         const bool key = ku > 0.12f && ku < 0.88f && kv > 0.15f && kv < 0.85f;
         return key ? rgb(210, 210, 214) : rgb(36, 36, 40);
       }},
  };
  return all;
}

}  // namespace

std::vector<std::uint8_t> procedural_texture(const std::string& name) {
  for (const auto& [n, shade] : shaders()) {
    if (n != name) continue;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(N) * N * 4);
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        // Sampling at texel centres keeps u and v inside 0 to 1, and the clamp keeps each rounded
        // channel within a byte.
        const glm::vec3 c = glm::clamp(shade((x + 0.5f) / N, (y + 0.5f) / N), 0.0f, 1.0f);
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * N + x) * 4];
        p[0] = static_cast<std::uint8_t>(std::lround(c.r * 255));
        p[1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
        p[2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
        p[3] = 255;
      }
    return px;
  }
  return {};
}

const std::vector<std::string>& procedural_texture_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [n, _] : shaders()) out.push_back(n);
    return out;
  }();
  return names;
}

}  // namespace cafe_app
