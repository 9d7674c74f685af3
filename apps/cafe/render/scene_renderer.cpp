/*
 * Draws a 3D scene with OpenGL, through an offscreen target that is resolved into whatever
 * framebuffer the caller had bound. A frame is begin(), then draw(), then end(): begin() sizes and
 * clears the target, draw() has build_draw_lists() turn the view into lists and runs them in a
 * fixed order, and end() blits the result to the window. The lists reach the GPU as instanced
 * batches that share one instance buffer. Meshes and textures are made on first need or at
 * construction and kept in maps until destruction, and failed loads are remembered too. The passes
 * share GL state, so each one restores what the next relies on.
 */
#include "apps/cafe/render/scene_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "apps/cafe/render/gl_program.hpp"
#include "apps/cafe/render/procedural_textures.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/models/model_file.hpp"
#include "platform/engine/models/model_library.hpp"
#include "platform/engine/net/network.hpp"

namespace cafe_app {
namespace {

// One source for both GL 3.3 core and GLES 3.0 (only the preamble differs).
const char* kVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 i_m0;
layout(location = 5) in vec4 i_m1;
layout(location = 6) in vec4 i_m2;
layout(location = 7) in vec4 i_m3;
layout(location = 8) in vec4 i_color;
layout(location = 9) in vec4 i_size_tiling;
layout(location = 10) in vec4 i_extra;
uniform mat4 u_vp;
uniform mat4 u_light_vp;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_light_pos;
out float v_emission;
out float v_gloss;
void main() {
  mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
  vec4 world = m * vec4(a_pos, 1.0);
  v_world = world.xyz;
  v_normal = transpose(inverse(mat3(m))) * a_normal;
  if (i_extra.y > 0.5) {
    // Primitives carry their texture over their size: it repeats `tiling` times a metre.
    vec3 p = a_pos * i_size_tiling.xyz;
    vec3 n = abs(a_normal);
    vec2 uv = n.x > 0.5 ? p.zy : (n.y > 0.5 ? p.xz : p.xy);
    v_uv = uv * i_size_tiling.w;
  } else {
    v_uv = a_uv;
  }
  v_color = (i_extra.z > 0.5 ? vec4(1.0) : a_color) * i_color;
  v_emission = i_extra.x;
  v_gloss = i_extra.w;
  v_light_pos = u_light_vp * world;
  gl_Position = u_vp * world;
}
)";

// The arrays hold 8 lamps, so u_light_count must not go past that. A lamp's w in u_light_pos is
// its reach: at half of it the falloff is (1 - 0.25) squared, about 0.56. A w of -0.5 or less in
// u_light_dir means no cone; otherwise it is the cosine at the cone's edge. Gloss 0.5 gives a
// shininess of 2^6 = 64 and a highlight scale of 0.04 * 72 / 8 = 0.36. Fog stops at 0.85, so
// distant things keep some of their own colour.
const char* kFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_light_pos;
in float v_emission;
in float v_gloss;
uniform sampler2D u_tex;
uniform highp sampler2DShadow u_shadow;
uniform int u_has_sun;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_eye;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
uniform float u_exposure;
uniform int u_light_count;
uniform vec4 u_light_pos[8];
uniform vec4 u_light_color[8];
uniform vec4 u_light_dir[8];
out vec4 frag;

vec3 to_linear(vec3 c) { return pow(c, vec3(2.2)); }

float sun_visibility(vec3 n) {
  vec3 p = v_light_pos.xyz / v_light_pos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015 + 0.003 * (1.0 - abs(dot(n, u_sun_dir)));
  vec2 texel = 1.0 / vec2(textureSize(u_shadow, 0));
  float lit = 0.0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      lit += texture(u_shadow, vec3(p.xy + vec2(float(x), float(y)) * texel, p.z - bias));
  return lit / 9.0;
}

// A filmic curve (a fit of the common film response): dark tones keep their contrast, bright
// ones roll off towards white instead of clipping.
vec3 filmic(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
  vec4 base = v_color * texture(u_tex, v_uv);
  if (base.a < 0.04) discard;
  vec3 albedo = to_linear(base.rgb);
  vec3 n = normalize(v_normal);
  vec3 to_eye = u_eye - v_world;
  // Faces are lit on the side the eye sees, whatever their winding (many models are one-sided).
  if (dot(n, to_eye) < 0.0) n = -n;
  vec3 v = normalize(to_eye);
  // Highlights: a normalised Blinn-Phong lobe, sharper and stronger the glossier the surface
  // (matte surfaces have none), with a dielectric's reflectance.
  float shininess = exp2(1.0 + 10.0 * v_gloss);
  float spec_scale = v_gloss > 0.0 ? 0.04 * (shininess + 8.0) / 8.0 : 0.0;
  vec3 light = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
  vec3 shine = vec3(0.0);
  if (u_has_sun == 1) {
    float d = max(dot(n, -u_sun_dir), 0.0);
    if (d > 0.0) {
      vec3 sun = u_sun_color * d * sun_visibility(n);
      light += sun;
      shine += sun * spec_scale * pow(max(dot(n, normalize(v - u_sun_dir)), 0.0), shininess);
    }
  }
  for (int i = 0; i < u_light_count; ++i) {
    vec3 l = u_light_pos[i].xyz - v_world;
    float dist = length(l);
    l /= max(dist, 0.0001);
    float fall = clamp(1.0 - (dist * dist) / (u_light_pos[i].w * u_light_pos[i].w), 0.0, 1.0);
    if (fall <= 0.0) continue;  // out of its reach: most lamps, for most pixels
    fall *= fall;
    if (u_light_dir[i].w > -0.5) {
      float c = dot(-l, u_light_dir[i].xyz);
      fall *= smoothstep(u_light_dir[i].w, u_light_dir[i].w + 0.08, c);
    }
    vec3 lamp = u_light_color[i].rgb * fall * max(dot(n, l), 0.0);
    light += lamp;
    if (spec_scale > 0.0)
      shine += lamp * spec_scale * pow(max(dot(n, normalize(v + l)), 0.0), shininess);
  }
  vec3 color = albedo * light + shine + albedo * v_emission;
  float fog = clamp((length(to_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 0.85);
  color = mix(color, u_fog_color, fog);
  color = filmic(max(color, vec3(0.0)) * u_exposure);
  frag = vec4(pow(color, vec3(1.0 / 2.2)), base.a);
}
)";

// Uses the same attribute locations as kVertex for position (0) and instance matrix (4 to 7), so
// the vertex arrays built by upload() serve both programs unchanged.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 4) in vec4 i_m0;
layout(location = 5) in vec4 i_m1;
layout(location = 6) in vec4 i_m2;
layout(location = 7) in vec4 i_m3;
uniform mat4 u_vp;
void main() { gl_Position = u_vp * mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0); }
)";

// The shadow framebuffer has a depth attachment and no colour one, so what counts is the depth the
// rasteriser writes; this output goes nowhere.
const char* kShadowFragment = R"(
out vec4 frag;
void main() { frag = vec4(1.0); }
)";

// Particles: a unit square turned to face the camera, a soft disc drawn on it.
const char* kSpriteVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_position_size;
layout(location = 2) in vec4 i_color;
uniform mat4 u_vp;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
void main() {
  vec3 world = i_position_size.xyz + (u_right * a_corner.x + u_up * a_corner.y) * i_position_size.w;
  v_corner = a_corner * 2.0;
  v_color = i_color;
  gl_Position = u_vp * vec4(world, 1.0);
}
)";

// The corner runs from -1 to 1, so the disc touches the middle of each side of the square. r is
// the squared distance: halfway out it is 0.25, which leaves 0.75 * 0.75, about 0.56, of the
// alpha. The tone curve is the one in kFragment, and must stay so for sprites to match the
// surfaces around them.
const char* kSpriteFragment = R"(
in vec2 v_corner;
in vec4 v_color;
uniform float u_exposure;
uniform int u_added;
out vec4 frag;
vec3 filmic(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
void main() {
  float r = dot(v_corner, v_corner);
  if (r >= 1.0) discard;
  float alpha = v_color.a * (1.0 - r) * (1.0 - r);
  vec3 c = pow(filmic(v_color.rgb * u_exposure), vec3(1.0 / 2.2));
  // Added sprites brighten by their alpha; laid ones cover by it.
  frag = u_added == 1 ? vec4(c * alpha, 1.0) : vec4(c, alpha);
}
)";

// 3 + 3 + 2 + 4 floats. Builder::vertex(), the sizes in upload() and the copy in load_model() all
// lay vertices out in this order and must change together.
constexpr int kFloatsPerVertex = 12;  // position, normal, uv, colour

// Collects a mesh in memory as interleaved floats and triangle indices, ready for upload().
// Nothing is shared between calls: a corner used with two normals or two alphas is added twice.
struct Builder {
  std::vector<float> v;
  std::vector<std::uint32_t> i;
  // Returns the index of the vertex just added, for use in triangles: after the first one, 12 / 12
  // - 1 = 0. The colour is white, so the instance colour comes through unchanged, with alpha left
  // to the shape.
  std::uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv, float alpha = 1.0f) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, 1, 1, 1, alpha});
    return static_cast<std::uint32_t>(v.size() / kFloatsPerVertex - 1);
  }
  // The corners must go round the edge in order, as the two triangles share the diagonal from a to
  // c.
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    const auto ia = vertex(a, n, {0, 0}), ib = vertex(b, n, {1, 0}), ic = vertex(c, n, {1, 1}),
               id = vertex(d, n, {0, 1});
    i.insert(i.end(), {ia, ib, ic, ia, ic, id});
  }
};

// A cube of side 1 centred on the origin, with 4 vertices a face (24 in all) so that each face
// keeps its own flat normal and texture corners.
Builder box() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f), u(0.0f), w(0.0f);
      n[axis] = sign;
      // The other two axes follow by wrapping round: for axis 2 (z), u lies along 0 (x) and w
      // along 1 (y). Both signs use the same u and w, so opposite faces wind in opposite senses
      // seen from outside; draw() turns face culling off and the shader flips normals towards the
      // eye.
      u[(axis + 1) % 3] = 0.5f;
      w[(axis + 2) % 3] = 0.5f;
      const glm::vec3 c = n * 0.5f;
      b.quad(c - u - w, c + u - w, c + u + w, c - u + w, n);
    }
  return b;
}

// A ball of diameter 1, built as a grid of (rings + 1) by (segments + 1) vertices, 17 * 25 = 425
// by default. The last column repeats the first one's positions so that u can reach 1 there
// instead of running backwards across the seam.
Builder sphere(int rings = 16, int segments = 24) {
  Builder b;
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      // theta goes from the top pole to the bottom one and phi once round the y axis. On a sphere
      // about the origin the unit direction is also the normal.
      const float theta = 3.14159265f * r / rings, phi = 6.2831853f * s / segments;
      const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                        std::sin(theta) * std::sin(phi));
      b.vertex(n * 0.5f, n, {static_cast<float>(s) / segments, static_cast<float>(r) / rings});
    }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // a is a grid vertex and c the one a ring below it: with 24 segments, r = 1 and s = 2 give a
      // = 27 and c = 52. In the first and last rings one triangle of each pair has no area, since
      // a pole's row is a single point.
      const std::uint32_t a = r * (segments + 1) + s, c = a + segments + 1;
      b.i.insert(b.i.end(), {a, c, c + 1, a, c + 1, a + 1});
    }
  return b;
}

// A cylinder of diameter 1 and height 1 standing along y. Walls and caps have separate vertices
// because their normals differ at the rim.
Builder cylinder(int segments = 24) {
  Builder b;
  const glm::vec3 up(0, 0.5f, 0);
  for (int s = 0; s < segments; ++s) {
    const float a0 = 6.2831853f * s / segments, a1 = 6.2831853f * (s + 1) / segments;
    const glm::vec3 n0(std::cos(a0), 0, std::sin(a0)), n1(std::cos(a1), 0, std::sin(a1));
    const glm::vec3 p0 = n0 * 0.5f, p1 = n1 * 0.5f;
    const auto i0 = b.vertex(p0 - up, n0, {0, 0}), i1 = b.vertex(p1 - up, n1, {1, 0});
    const auto i2 = b.vertex(p1 + up, n1, {1, 1}), i3 = b.vertex(p0 + up, n0, {0, 1});
    b.i.insert(b.i.end(), {i0, i1, i2, i0, i2, i3});
    // One wedge of the top cap, then one of the bottom. The texture coordinates move the unit
    // circle from -1..1 to 0..1, so a cap shows a round cut of the texture.
    for (float side : {1.0f, -1.0f}) {
      const glm::vec3 n(0, side, 0);
      const auto c = b.vertex(up * side, n, {0.5f, 0.5f});
      const auto e0 = b.vertex(p0 + up * side, n, glm::vec2(n0.x, n0.z) * 0.5f + 0.5f);
      const auto e1 = b.vertex(p1 + up * side, n, glm::vec2(n1.x, n1.z) * 0.5f + 0.5f);
      b.i.insert(b.i.end(), {c, e0, e1});
    }
  }
  return b;
}

// A unit beacon: the ring (alpha 1) and a faint disc inside it (alpha 0.12) just above the
// bottom face, and the column's wall fading from alpha 0.5 at the ring to 0 at the top.
Builder beacon(int segments = 32) {
  Builder b;
  // The ground parts sit 0.01 above the bottom face at -0.5, since surfaces in exactly the same
  // plane as a floor would flicker against it.
  constexpr float kGround = -0.49f, kOuter = 0.5f, kInner = 0.43f;
  const glm::vec3 up(0, 1, 0);
  const auto centre = b.vertex({0, kGround, 0}, up, {0.5f, 0.5f}, 0.12f);
  for (int s = 0; s < segments; ++s) {
    const float a0 = 6.2831853f * s / segments, a1 = 6.2831853f * (s + 1) / segments;
    const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    const glm::vec3 g(0, kGround, 0);
    const auto o0 = b.vertex(g + d0 * kOuter, up, {0, 0}),
               o1 = b.vertex(g + d1 * kOuter, up, {1, 0});
    const auto i0 = b.vertex(g + d0 * kInner, up, {0, 1}),
               i1 = b.vertex(g + d1 * kInner, up, {1, 1});
    b.i.insert(b.i.end(), {o0, o1, i1, o0, i1, i0});
    // The inner edge is added again with the disc's alpha. Sharing the ring's vertices would blend
    // from 1 to 0.12 across the disc instead of giving a sharp edge.
    const auto f0 = b.vertex(g + d0 * kInner, up, {0, 1}, 0.12f);
    const auto f1 = b.vertex(g + d1 * kInner, up, {1, 1}, 0.12f);
    b.i.insert(b.i.end(), {centre, f0, f1});
    // The wall's alpha differs between its bottom and top vertices, and interpolation across the
    // triangles makes the fade.
    const auto w0 = b.vertex(d0 * kOuter + glm::vec3(0, kGround, 0), d0, {0, 0}, 0.5f);
    const auto w1 = b.vertex(d1 * kOuter + glm::vec3(0, kGround, 0), d1, {1, 0}, 0.5f);
    const auto t1 = b.vertex(d1 * kOuter + glm::vec3(0, 0.5f, 0), d1, {1, 1}, 0.0f);
    const auto t0 = b.vertex(d0 * kOuter + glm::vec3(0, 0.5f, 0), d0, {0, 1}, 0.0f);
    b.i.insert(b.i.end(), {w0, w1, t1, w0, t1, t0});
  }
  return b;
}

// A unit blob: a disc on the ground (its bottom face), opaque in the middle, fading out to its
// rim.
Builder blob(int segments = 24) {
  Builder b;
  const glm::vec3 up(0, 1, 0);
  const auto centre = b.vertex({0, 0, 0}, up, {0.5f, 0.5f}, 1.0f);
  // These hold the previous spoke's vertices, despite their names. The first pass just stores
  // them, and the loop runs one step past the last segment so that a repeated spoke at the full
  // turn closes the disc.
  std::uint32_t first_mid = 0, first_rim = 0;
  for (int s = 0; s <= segments; ++s) {
    const float a = 6.2831853f * s / segments;
    const glm::vec3 d(std::cos(a), 0, std::sin(a));
    // The alpha goes 1 at the centre, 0.7 at half the radius and 0 at the rim, so most of the fade
    // falls in the outer half.
    const auto mid = b.vertex(d * 0.25f, up, {0, 0}, 0.7f);
    const auto rim = b.vertex(d * 0.5f, up, {1, 1}, 0.0f);
    if (s > 0) {
      b.i.insert(b.i.end(), {centre, first_mid, mid});
      b.i.insert(b.i.end(), {first_mid, first_rim, rim, first_mid, rim, mid});
    }
    first_mid = mid;
    first_rim = rim;
  }
  return b;
}

// A 1 by 1 square lying at y = 0, facing up.
Builder plane() {
  Builder b;
  b.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
  return b;
}

}  // namespace

// Needs a current GL context, as it makes the programs, the built-in shapes and the shadow map at
// once. The scene target waits for the first begin(), when the window's size is known.
SceneRenderer::SceneRenderer(bool gles, std::filesystem::path model_dir)
    : gles_(gles), model_dir_(std::move(model_dir)) {
  lit_.id = compile_program(gles_, kVertex, kFragment);
  // Locations are looked up once and kept. GL gives -1 for a uniform the linked program does not
  // use, and setting location -1 does nothing.
  auto u = [&](const char* name) { return glGetUniformLocation(lit_.id, name); };
  lit_.vp = u("u_vp");
  lit_.light_vp = u("u_light_vp");
  lit_.has_sun = u("u_has_sun");
  lit_.sun_dir = u("u_sun_dir");
  lit_.sun_color = u("u_sun_color");
  lit_.sky = u("u_sky");
  lit_.ground = u("u_ground");
  lit_.eye = u("u_eye");
  lit_.fog_color = u("u_fog_color");
  lit_.fog = u("u_fog");
  lit_.exposure = u("u_exposure");
  lit_.light_count = u("u_light_count");
  lit_.light_pos = u("u_light_pos");
  lit_.light_color = u("u_light_color");
  lit_.light_dir = u("u_light_dir");
  lit_.tex = u("u_tex");
  lit_.shadow = u("u_shadow");
  shadow_.id = compile_program(gles_, kShadowVertex, kShadowFragment);
  shadow_.vp = glGetUniformLocation(shadow_.id, "u_vp");
  sprite_.id = compile_program(gles_, kSpriteVertex, kSpriteFragment);
  sprite_.vp = glGetUniformLocation(sprite_.id, "u_vp");
  sprite_.right = glGetUniformLocation(sprite_.id, "u_right");
  sprite_.up = glGetUniformLocation(sprite_.id, "u_up");
  sprite_.exposure = glGetUniformLocation(sprite_.id, "u_exposure");
  sprite_.added = glGetUniformLocation(sprite_.id, "u_added");
  make_sprite_quad();
  // Made before the shapes below, because upload() binds it.
  glGenBuffers(1, &instance_vbo_);
  // One white texel stands for "no texture": sampling it multiplies by 1, so plain surfaces go
  // through the same shader as textured ones. The shapes below refer to it, so it must exist
  // before them.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // GL's default minifying filter expects mipmaps; with a single level and that filter the texture
  // would be incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  const std::pair<MeshKind, Builder> all[] = {
      {MeshKind::Box, box()},     {MeshKind::Sphere, sphere()}, {MeshKind::Cylinder, cylinder()},
      {MeshKind::Plane, plane()}, {MeshKind::Beacon, beacon()}, {MeshKind::Blob, blob()}};
  for (const auto& [kind, b] : all) {
    GpuMesh m = upload(b.v, b.i);
    // A built-in shape is one run over all its indices, with white as its texture.
    m.shape.runs.push_back({white_, 0, static_cast<std::uint32_t>(b.i.size())});
    // The box reaches furthest from the centre: its corner at (0.5, 0.5, 0.5) is 0.866 away, and
    // 0.87 covers it.
    m.shape.radius = 0.87f;
    // Their alpha rides on their vertices.
    m.shape.transparent = kind == MeshKind::Beacon || kind == MeshKind::Blob;
    primitives_[kind] = m;
  }
  glGenTextures(1, &shadow_map_);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, quality_.shadow_size, quality_.shadow_size,
               0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // With comparison on, linear filtering typically blends the results of neighbouring comparisons
  // rather than their depths, which softens the shader's nine taps further.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The shader reads this through a sampler2DShadow, whose results are undefined unless comparison
  // is on. A lookup gives 1 (lit) when the point's depth is no greater than the stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map_, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The starting value stands if the query leaves it untouched.
  GLint max_samples = 4;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  max_samples_ = std::max(1, static_cast<int>(max_samples));
  samples_ = std::clamp(quality_.samples, 1, max_samples_);
}

// Call it between frames: it may reset target_size_, which draw() and end() both read after
// begin() has set it. Shadow storage changes at once, while a new sample count waits for
// ensure_targets().
void SceneRenderer::set_quality(const RenderQuality& quality) {
  // Compared before quality_ is overwritten on the next line.
  const bool resized_shadows = quality.shadow_size != quality_.shadow_size;
  quality_ = quality;
  quality_.shadow_size = std::max(1, quality.shadow_size);
  // A scaled scene is resolved with a scaling blit, which a multisampled frame cannot take.
  if (quality_.render_scale < 1.0f) quality_.samples = 1;
  // 0 asks GL for plain single-sampled storage. With a limit of 4, a request for 8 becomes 4, and
  // a request for 1 becomes 0.
  const int samples = quality_.samples > 1 ? std::min(quality_.samples, max_samples_) : 0;
  if (samples != samples_) {
    samples_ = samples;
    // Zero matches no window that has pixels, so ensure_targets() sees a change and rebuilds.
    target_size_ = glm::ivec2(0);  // remade at the next frame
  }
  if (resized_shadows) {
    // New storage under the same texture name keeps the texture attached to shadow_fbo_, and its
    // filters and comparison mode stay as they were set.
    glBindTexture(GL_TEXTURE_2D, shadow_map_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, quality_.shadow_size, quality_.shadow_size,
                 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  }
}

// The GL context must still be current here, as all of these names belong to it.
SceneRenderer::~SceneRenderer() {
  auto drop = [](GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.shape.vertex_array);
  };
  for (auto& [_, m] : primitives_) drop(m);
  // A model that could not be loaded is kept as a null entry and owns nothing.
  for (auto& [_, m] : models_)
    if (m) drop(*m);
  // Some entries can be white_ itself, stored for textures that failed. GL ignores a name that has
  // already been deleted, so the repeats do nothing.
  for (auto& [_, t] : textures_) glDeleteTextures(1, &t);
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &shadow_map_);
  glDeleteFramebuffers(1, &shadow_fbo_);
  if (msaa_fbo_) {
    glDeleteFramebuffers(1, &msaa_fbo_);
    glDeleteRenderbuffers(1, &msaa_color_);
    glDeleteRenderbuffers(1, &msaa_depth_);
  }
  glDeleteBuffers(1, &instance_vbo_);
  glDeleteProgram(lit_.id);
  glDeleteProgram(shadow_.id);
  glDeleteProgram(sprite_.id);
  glDeleteBuffers(1, &sprite_corners_);
  glDeleteBuffers(1, &sprite_instances_);
  glDeleteVertexArrays(1, &sprite_vao_);
}

// Records the mesh's buffers and attribute layout in a vertex array. Of the shape it fills in just
// the vertex array; runs, radius and the rest are for the caller to set.
SceneRenderer::GpuMesh SceneRenderer::upload(const std::vector<float>& vertices,
                                             const std::vector<std::uint32_t>& indices) {
  GpuMesh m;
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  m.shape.vertex_array = vao;
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
               vertices.data(), GL_STATIC_DRAW);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  const int sizes[] = {3, 3, 2, 4};
  std::size_t offset = 0;
  // The attributes start at floats 0, 3, 6 and 8, that is bytes 0, 12, 24 and 32 of a 48-byte
  // vertex.
  for (int a = 0; a < 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += sizes[a];
  }
  // The index buffer binding is part of the vertex array's state, so it has to be made while that
  // array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  // Locations 4 to 10 advance once per instance instead of once per vertex. Their pointers are
  // left to run(), because each batch starts at another place in the instance buffer.
  for (int a = 4; a <= 10; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return m;
}

// Returns the cached texture for a file, loading it at the first request. The "file:" prefix keeps
// paths apart from procedural names, which share the same map.
GLuint SceneRenderer::texture_file(const std::filesystem::path& file) {
  const std::string key = "file:" + file.string();
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  // Decoded through the engine's bounded decoder, once per file: the pixels are let go as soon
  // as they are on the graphics card.
  std::string problem;
  const auto picture = engine::read_model_texture(file, problem);
  GLuint t = 0;
  if (picture) {
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, picture->pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    engine::Log::error("Model texture " + engine::printable(file.string()) + " " + problem +
                       "; the model is drawn in its colours");
  }
  // A failure is stored as white_, so the file is not read again and its error is logged once.
  return textures_[key] = t ? t : white_;
}

// Returns the texture generated for a name, making it at the first request. An empty name means
// plain white, and a name that yields no pixels is remembered as white, so the generator is not
// asked again.
GLuint SceneRenderer::procedural(const std::string& name) {
  if (name.empty()) return white_;
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  const auto px = procedural_texture(name);
  if (px.empty()) return textures_[name] = white_;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kProceduralTextureSize, kProceduralTextureSize, 0,
               GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return textures_[name] = t;
}

// Not a mere lookup: the first call for an id reads the file and uploads the mesh, so it needs the
// GL context.
bool SceneRenderer::has_model(const std::string& id) {
  return load_model(id) != nullptr;
}

// at() throws for a kind the constructor did not build.
const MeshShape& SceneRenderer::Meshes::primitive(MeshKind kind) {
  return owner_.primitives_.at(kind).shape;
}
const MeshShape* SceneRenderer::Meshes::model(const std::string& id) {
  const GpuMesh* mesh = owner_.load_model(id);
  return mesh ? &mesh->shape : nullptr;
}
std::uint32_t SceneRenderer::Meshes::texture(const std::string& procedural_name) {
  return owner_.procedural(procedural_name);
}

// Finds a model in the cache, or reads and uploads it at the first request. A null result is
// cached like a good one, so a missing or refused file is tried once.
const SceneRenderer::GpuMesh* SceneRenderer::load_model(const std::string& id) {
  auto it = models_.find(id);
  if (it == models_.end()) {
    std::unique_ptr<GpuMesh> gpu;
    const auto file = model_dir_ / (id + ".mesh");
    std::string problem;
    auto mesh = engine::read_model_file(file, &problem);
    // A model the pack does not hold is drawn as a box quietly; a file in its place that is
    // refused is said once.
    if (!mesh && problem != "cannot be read: no such file")
      engine::Log::error("Model mesh " + engine::printable(file.string()) + " " + problem +
                         "; a box stands in for it");
    if (mesh) {
      // Parts are regrouped by texture: the parts of one texture are drawn together, their
      // colours riding on the vertices.
      std::vector<float> v(mesh->vertices.size() * kFloatsPerVertex);
      // Vertices keep their places from the file, so the file's indices stay valid. What is
      // reordered is the index list.
      std::vector<std::uint32_t> indices;
      std::map<GLuint, std::vector<const engine::ModelPart*>> by_texture;
      MeshShape shape;
      for (const auto& p : mesh->parts) {
        const GLuint tex = p.texture.empty() ? white_ : texture_file(model_dir_ / p.texture);
        by_texture[tex].push_back(&p);
        // One translucent part marks the whole shape transparent. The margin below 1 lets an alpha
        // that is opaque but for rounding count as opaque.
        if (p.color.a < 0.999f) shape.transparent = true;
        for (std::uint32_t k = p.first_index; k < p.first_index + p.index_count; ++k) {
          const auto& vx = mesh->vertices[mesh->indices[k]];
          float* o = &v[static_cast<std::size_t>(mesh->indices[k]) * kFloatsPerVertex];
          const float values[] = {vx.position.x, vx.position.y, vx.position.z, vx.normal.x,
                                  vx.normal.y,   vx.normal.z,   vx.uv.x,       vx.uv.y,
                                  p.color.r,     p.color.g,     p.color.b,     p.color.a};
          std::copy(std::begin(values), std::end(values), o);
        }
      }
      for (const auto& [tex, parts] : by_texture) {
        // A run starts where the index list now ends, and its count is filled in after its parts.
        // Parts of 30 and 12 indices on one texture and 6 on the next give runs starting at 0 and
        // 42, with counts 42 and 6.
        MeshRun run{tex, static_cast<std::uint32_t>(indices.size()), 0};
        for (const auto* p : parts) {
          // Each part's range refers to the regrouped index list, not to the file's, so one part
          // can still be drawn alone from the uploaded buffer.
          shape.parts.push_back(
              {p->name, tex, static_cast<std::uint32_t>(indices.size()), p->index_count});
          indices.insert(indices.end(), mesh->indices.begin() + p->first_index,
                         mesh->indices.begin() + p->first_index + p->index_count);
        }
        run.count = static_cast<std::uint32_t>(indices.size()) - run.first;
        shape.runs.push_back(run);
      }
      gpu = std::make_unique<GpuMesh>(upload(v, indices));
      // Moving the shape in overwrites the vertex array that upload() stored there, so it is saved
      // first and put back after.
      const std::uint32_t vao = gpu->shape.vertex_array;
      gpu->shape = std::move(shape);
      gpu->shape.vertex_array = vao;
      // A sphere round the bounding box: its middle, and half its diagonal. A box of 2 by 1 by 2
      // has a diagonal of 3, so a radius of 1.5.
      gpu->shape.centre = (mesh->bounds_min + mesh->bounds_max) * 0.5f;
      gpu->shape.radius = glm::length(mesh->bounds_max - mesh->bounds_min) * 0.5f;
    }
    it = models_.emplace(id, std::move(gpu)).first;
  }
  // The mesh lives behind a unique_ptr, so this pointer stays good when later loads add entries to
  // the map.
  return it->second.get();
}

// Makes the offscreen colour and depth buffers, or returns at once if they already fit. It leaves
// the new framebuffer bound when it rebuilds and binds nothing otherwise, so begin() binds it
// either way.
void SceneRenderer::ensure_targets(glm::ivec2 pixels) {
  if (pixels == target_size_ && msaa_fbo_) return;
  if (msaa_fbo_) {
    glDeleteFramebuffers(1, &msaa_fbo_);
    glDeleteRenderbuffers(1, &msaa_color_);
    glDeleteRenderbuffers(1, &msaa_depth_);
  }
  target_size_ = pixels;
  glGenFramebuffers(1, &msaa_fbo_);
  glGenRenderbuffers(1, &msaa_color_);
  glGenRenderbuffers(1, &msaa_depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_color_);
  // Colour and depth must have the same sample count, or the framebuffer would be incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, pixels.x, pixels.y);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, pixels.x,
                                   pixels.y);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth_);
}

// The caller's target must be bound when this is called, as end() draws into it. It has to come
// before draw(), which uses the sizes and the framebuffer set here.
void SceneRenderer::begin(glm::ivec2 pixels) {
  // The window's framebuffer need not be 0, so the bound one is remembered rather than assumed.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window_fbo_);
  ensure_targets(pixels);
  // The buffers stay at full window size and a smaller scale just uses a corner of them: 1280 by
  // 720 at 0.5 draws into 640 by 360. Changing the scale therefore needs no new storage, and the
  // lower limits keep at least one pixel.
  const float scale = std::clamp(quality_.render_scale, 0.1f, 1.0f);
  scene_pixels_ = glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(pixels) * scale)));
  viewport_ = glm::ivec4(0, 0, scene_pixels_.x, scene_pixels_.y);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  glViewport(0, 0, scene_pixels_.x, scene_pixels_.y);
  glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
  glClearDepthf(1.0f);
  // Clearing depth obeys the depth mask, which is why the passes that turn it off turn it on
  // again.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Resolves the samples and copies the picture to the window in one blit. At equal sizes no
// filtering is needed; otherwise linear filtering smooths the enlargement.
void SceneRenderer::end() {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window_fbo_));
  // The scene's corner, scaled up to the whole window when drawn at a lower render scale.
  glBlitFramebuffer(0, 0, scene_pixels_.x, scene_pixels_.y, 0, 0, target_size_.x, target_size_.y,
                    GL_COLOR_BUFFER_BIT, scene_pixels_ == target_size_ ? GL_NEAREST : GL_LINEAR);
  // Puts both the read and draw bindings back to the caller's framebuffer.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_fbo_));
}

// Draws a list with one instanced call per item, using whichever program is in use. All the items'
// instances go up in a single upload, and each item then reads from its own offset.
void SceneRenderer::run(const std::vector<DrawItem>& items, bool shadow_pass) {
  if (items.empty()) return;
  // Clearing keeps the vector's capacity, so later calls can usually fill it without allocating.
  instance_buffer_.clear();
  for (const auto& item : items)
    instance_buffer_.insert(instance_buffer_.end(), item.instances.begin(), item.instances.end());
  // Must stay bound through the loop: glVertexAttribPointer records the buffer bound at the time,
  // and binding a vertex array does not change that binding.
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(instance_buffer_.size() * sizeof(DrawInstance)),
               instance_buffer_.data(), GL_STREAM_DRAW);
  std::size_t at = 0;
  for (const auto& item : items) {
    glBindVertexArray(item.mesh->vertex_array);
    // GL 3.3 and GLES 3.0 have no draw call with a base instance, so the pointers are moved
    // instead. After an item of 3 instances, the next one starts 3 * sizeof(DrawInstance) bytes
    // in.
    const std::size_t base = at * sizeof(DrawInstance);
    auto attribute = [&](GLuint index, std::size_t offset) {
      glVertexAttribPointer(index, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                            reinterpret_cast<void*>(base + offset));
    };
    // A matrix takes four attribute slots, one per column: locations 4 to 7.
    for (int c = 0; c < 4; ++c)
      attribute(4 + c, offsetof(DrawInstance, model) + c * sizeof(glm::vec4));
    attribute(8, offsetof(DrawInstance, color));
    attribute(9, offsetof(DrawInstance, size_tiling));
    attribute(10, offsetof(DrawInstance, extra));
    // Goes to texture unit 0, which lit_uniforms() leaves active. The shadow program samples
    // nothing, so the bind is skipped there.
    if (!shadow_pass) glBindTexture(GL_TEXTURE_2D, item.texture);
    // item.first counts indices while GL wants a byte offset, hence the 4 bytes per index.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(item.count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::size_t>(item.first) * 4),
                            static_cast<GLsizei>(item.instances.size()));
    at += item.instances.size();
    if (shadow_pass) {
      ++stats_.shadow_draw_calls;
    } else {
      ++stats_.draw_calls;
      // For example, 36 indices drawn for 10 instances count as 120 triangles.
      stats_.triangles += static_cast<std::int64_t>(item.count / 3) *
                          static_cast<std::int64_t>(item.instances.size());
    }
  }
  glBindVertexArray(0);
}

// Fills the shadow map with depth as seen from the light, then goes back to the scene's
// framebuffer and viewport. It must run before the lit pass that samples the map.
void SceneRenderer::shadow_pass(const DrawLists& lists) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glViewport(0, 0, quality_.shadow_size, quality_.shadow_size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Pushes the stored depths slightly away from the light, more on steep slopes. Together with the
  // shader's own bias this keeps surfaces from shadowing themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(shadow_.id);
  glUniformMatrix4fv(shadow_.vp, 1, GL_FALSE, glm::value_ptr(lists.light_view_projection));
  run(lists.shadow_casters, true);
  // Left on, it would shift the depths of the scene drawn next.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  glViewport(viewport_.x, viewport_.y, viewport_.z, viewport_.w);
}

// Sets what the lit program needs for the whole frame. It runs after the shadow pass, which puts
// another program in use, and before any lit call to run().
void SceneRenderer::lit_uniforms(const DrawLists& lists) {
  const FrameLighting& f = lists.lighting;
  glUseProgram(lit_.id);
  glUniformMatrix4fv(lit_.vp, 1, GL_FALSE, glm::value_ptr(lists.view_projection));
  // Without shadows every point is put beyond the shadow map's far side, where the sun reaches
  // it unobstructed and the shader reads no texel.
  glm::mat4 light_vp = lists.light_view_projection;
  // Only the last column is non-zero, so any world point comes out as (0, 0, 2, 1). The shader
  // turns that into a depth of 2 * 0.5 + 0.5 = 1.5, and sun_visibility() returns 1 for depths of 1
  // or more.
  if (!quality_.shadows)
    light_vp = glm::mat4(glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f),
                         glm::vec4(0.0f, 0.0f, 2.0f, 1.0f));
  glUniformMatrix4fv(lit_.light_vp, 1, GL_FALSE, glm::value_ptr(light_vp));
  glUniform1i(lit_.has_sun, f.has_sun ? 1 : 0);
  glUniform3fv(lit_.sun_dir, 1, glm::value_ptr(f.sun_direction));
  glUniform3fv(lit_.sun_color, 1, glm::value_ptr(f.sun_color));
  glUniform3fv(lit_.sky, 1, glm::value_ptr(f.sky));
  glUniform3fv(lit_.ground, 1, glm::value_ptr(f.ground));
  glUniform3fv(lit_.eye, 1, glm::value_ptr(f.eye));
  glUniform3fv(lit_.fog_color, 1, glm::value_ptr(f.fog_color));
  glUniform2fv(lit_.fog, 1, glm::value_ptr(f.fog));
  glUniform1f(lit_.exposure, f.exposure);
  const auto count = static_cast<GLsizei>(f.light_position.size());
  glUniform1i(lit_.light_count, count);
  // Taking element 0 of an empty list would be invalid. The colour and direction lists must be as
  // long as the position list, since all three are read with one count.
  if (count > 0) {
    glUniform4fv(lit_.light_pos, count, glm::value_ptr(f.light_position[0]));
    glUniform4fv(lit_.light_color, count, glm::value_ptr(f.light_color[0]));
    glUniform4fv(lit_.light_dir, count, glm::value_ptr(f.light_direction[0]));
  }
  glUniform1i(lit_.tex, 0);
  glUniform1i(lit_.shadow, 1);
  // The shadow map sits on unit 1, and unit 0 is made active again because run() binds each item's
  // texture to the active unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  glActiveTexture(GL_TEXTURE0);
}

// Sets up one square, as two triangles, shared by all particles, with a separate buffer for what
// differs between them.
void SceneRenderer::make_sprite_quad() {
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                           -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
  glGenVertexArrays(1, &sprite_vao_);
  glGenBuffers(1, &sprite_corners_);
  glGenBuffers(1, &sprite_instances_);
  glBindVertexArray(sprite_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, sprite_corners_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, sprite_instances_);
  for (GLuint a = 1; a <= 2; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
    // Position and size at byte 0, colour at byte 16: SpriteInstance has to begin with these two
    // vec4s. Each batch starts at the buffer's beginning, so unlike the mesh attributes these
    // pointers are set once.
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                          reinterpret_cast<void*>((a - 1) * sizeof(glm::vec4)));
  }
  glBindVertexArray(0);
}

// Draws particles last, over the finished surfaces. The depth test hides those behind solid
// things.
void SceneRenderer::sprite_pass(const DrawLists& lists, const SceneView& view) {
  if (lists.laid_sprites.empty() && lists.added_sprites.empty()) return;
  // The camera's right and up in the world: rows of the view's rotation.
  const glm::mat3 rotation(view.view);
  // glm indexes by column first, so taking element 0 of each column reads the first row. A
  // rotation's inverse is its transpose, which is why the view's rows are the camera's axes in the
  // world.
  const glm::vec3 right(rotation[0][0], rotation[1][0], rotation[2][0]);
  const glm::vec3 up(rotation[0][1], rotation[1][1], rotation[2][1]);
  glUseProgram(sprite_.id);
  glUniformMatrix4fv(sprite_.vp, 1, GL_FALSE, glm::value_ptr(lists.view_projection));
  glUniform3fv(sprite_.right, 1, glm::value_ptr(right));
  glUniform3fv(sprite_.up, 1, glm::value_ptr(up));
  glUniform1f(sprite_.exposure, lists.lighting.exposure);
  glEnable(GL_DEPTH_TEST);
  // Particles do not write depth, so one soft disc cannot cut a square hole in those drawn after
  // it.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBindVertexArray(sprite_vao_);
  auto run_sprites = [&](const std::vector<SpriteInstance>& sprites, bool added) {
    if (sprites.empty()) return;
    // Both batches go through the same buffer in turn; new data under the same name leaves the
    // pointers in sprite_vao_ valid.
    glBindBuffer(GL_ARRAY_BUFFER, sprite_instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(SpriteInstance)),
                 sprites.data(), GL_STREAM_DRAW);
    glUniform1i(sprite_.added, added ? 1 : 0);
    // The shader has already multiplied an added sprite's colour by its alpha, so it is summed as
    // it is. A laid sprite is weighted by its alpha here.
    if (added)
      glBlendFunc(GL_ONE, GL_ONE);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(sprites.size()));
    ++stats_.draw_calls;
    stats_.triangles += 2 * static_cast<std::int64_t>(sprites.size());
  };
  // Smoke first, then the flames added over it: a flame seen through smoke still glows.
  run_sprites(lists.laid_sprites, false);
  run_sprites(lists.added_sprites, true);
  glBindVertexArray(0);
  // The next frame's depth clear and opaque drawing need depth writes on again.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws see-through items in the order given, without sorting them, so overlapping ones depend on
// how the list was built. Blending and depth writes are put back afterwards.
void SceneRenderer::run_laid_over(const std::vector<DrawItem>& items) {
  if (items.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);  // what is behind stays visible through what is laid over it
  run(items, false);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws one view into the target that begin() prepared. Solid things come first so that their
// depth can hide what lies behind them, then the blended lists and finally the particles.
void SceneRenderer::draw(const SceneView& view, glm::vec2 shake) {
  stats_ = RenderStats{};
  // Built from the full window size, not the scaled one, so a lower render scale does not change
  // what the lists are made for.
  const DrawLists lists = build_draw_lists(view, meshes_, glm::vec2(target_size_), shake);
  stats_.culled = lists.culled;
  // When this is skipped the map keeps old contents, but they are not read: either the shader has
  // no sun, or lit_uniforms() puts all points beyond the map.
  if (lists.lighting.has_sun && quality_.shadows) shadow_pass(lists);

  glEnable(GL_DEPTH_TEST);
  // Equal depths pass, so an item in the repainted list can cover the same surface drawn just
  // before it.
  glDepthFunc(GL_LEQUAL);
  // Models may be one-sided or wound either way, so both sides are drawn and the shader turns the
  // normal to the eye.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  lit_uniforms(lists);
  run(lists.opaque, false);
  run(lists.repainted, false);
  run_laid_over(lists.ground_shadows);
  run_laid_over(lists.blended);
  sprite_pass(lists, view);
  // Left off on return, so later drawing by the caller is not depth-tested unless it turns the
  // test on.
  glDisable(GL_DEPTH_TEST);
}

}  // namespace cafe_app
