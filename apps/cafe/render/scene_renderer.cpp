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
#include "platform/engine/models/model_file.hpp"
#include "platform/engine/models/model_library.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace cafe_app {
namespace {

constexpr int kMaxLights = 8;
constexpr int kShadowSize = 2048;
constexpr float kShadowReach = 14.0f;  // metres around the eye that the sun's shadows cover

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
  v_light_pos = u_light_vp * world;
  gl_Position = u_vp * world;
}
)";

const char* kFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_light_pos;
in float v_emission;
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
  float texel = 1.0 / 2048.0;
  float lit = 0.0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      lit += texture(u_shadow, vec3(p.xy + vec2(float(x), float(y)) * texel, p.z - bias));
  return lit / 9.0;
}

void main() {
  vec4 base = v_color * texture(u_tex, v_uv);
  if (base.a < 0.04) discard;
  vec3 albedo = to_linear(base.rgb);
  vec3 n = normalize(v_normal);
  vec3 to_eye = u_eye - v_world;
  // Faces are lit on the side the eye sees, whatever their winding (many models are one-sided).
  if (dot(n, to_eye) < 0.0) n = -n;
  vec3 light = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
  if (u_has_sun == 1) {
    float d = max(dot(n, -u_sun_dir), 0.0);
    if (d > 0.0) light += u_sun_color * d * sun_visibility(n);
  }
  for (int i = 0; i < u_light_count; ++i) {
    vec3 l = u_light_pos[i].xyz - v_world;
    float dist = length(l);
    l /= max(dist, 0.0001);
    float fall = clamp(1.0 - (dist * dist) / (u_light_pos[i].w * u_light_pos[i].w), 0.0, 1.0);
    fall *= fall;
    if (u_light_dir[i].w > -0.5) {
      float c = dot(-l, u_light_dir[i].xyz);
      fall *= smoothstep(u_light_dir[i].w, u_light_dir[i].w + 0.08, c);
    }
    light += u_light_color[i].rgb * fall * (0.25 + 0.75 * max(dot(n, l), 0.0));
  }
  vec3 color = albedo * light + albedo * v_emission;
  float fog = clamp((length(to_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 0.85);
  color = mix(color, u_fog_color, fog);
  frag = vec4(pow(max(color, vec3(0.0)), vec3(1.0 / 2.2)), base.a);
}
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 4) in vec4 i_m0;
layout(location = 5) in vec4 i_m1;
layout(location = 6) in vec4 i_m2;
layout(location = 7) in vec4 i_m3;
uniform mat4 u_vp;
void main() { gl_Position = u_vp * mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0); }
)";

const char* kShadowFragment = R"(
out vec4 frag;
void main() { frag = vec4(1.0); }
)";

constexpr int kFloatsPerVertex = 12;  // position, normal, uv, colour

struct Builder {
  std::vector<float> v;
  std::vector<std::uint32_t> i;
  std::uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, 1, 1, 1, 1});
    return static_cast<std::uint32_t>(v.size() / kFloatsPerVertex - 1);
  }
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    const auto ia = vertex(a, n, {0, 0}), ib = vertex(b, n, {1, 0}), ic = vertex(c, n, {1, 1}),
               id = vertex(d, n, {0, 1});
    i.insert(i.end(), {ia, ib, ic, ia, ic, id});
  }
};

Builder box() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f), u(0.0f), w(0.0f);
      n[axis] = sign;
      u[(axis + 1) % 3] = 0.5f;
      w[(axis + 2) % 3] = 0.5f;
      const glm::vec3 c = n * 0.5f;
      b.quad(c - u - w, c + u - w, c + u + w, c - u + w, n);
    }
  return b;
}

Builder sphere(int rings = 16, int segments = 24) {
  Builder b;
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      const float theta = 3.14159265f * r / rings, phi = 6.2831853f * s / segments;
      const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                        std::sin(theta) * std::sin(phi));
      b.vertex(n * 0.5f, n, {static_cast<float>(s) / segments, static_cast<float>(r) / rings});
    }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = r * (segments + 1) + s, c = a + segments + 1;
      b.i.insert(b.i.end(), {a, c, c + 1, a, c + 1, a + 1});
    }
  return b;
}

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

Builder plane() {
  Builder b;
  b.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
  return b;
}

// The six planes of a view-projection's frustum, each (normal, distance), pointing inwards.
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& vp) {
  const glm::mat4 m = glm::transpose(vp);
  std::array<glm::vec4, 6> p = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (auto& q : p) q /= glm::length(glm::vec3(q));
  return p;
}

bool sphere_visible(const std::array<glm::vec4, 6>& planes, glm::vec3 c, float r) {
  for (const auto& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  return true;
}

}  // namespace

SceneRenderer::SceneRenderer(bool gles, std::filesystem::path model_dir)
    : gles_(gles), model_dir_(std::move(model_dir)) {
  program_ = compile(kVertex, kFragment);
  shadow_program_ = compile(kShadowVertex, kShadowFragment);
  glGenBuffers(1, &instance_vbo_);
  const std::pair<MeshKind, Builder> all[] = {{MeshKind::Box, box()},
                                              {MeshKind::Sphere, sphere()},
                                              {MeshKind::Cylinder, cylinder()},
                                              {MeshKind::Plane, plane()}};
  for (const auto& [kind, b] : all) {
    GpuMesh m = upload(b.v, b.i);
    m.batches.push_back({0, 0, static_cast<std::uint32_t>(b.i.size())});
    m.radius = 0.87f;
    primitives_[kind] = m;
  }
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenTextures(1, &shadow_map_);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map_, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint max_samples = 4;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  samples_ = std::clamp(max_samples, 1, 4);
}

SceneRenderer::~SceneRenderer() {
  auto drop = [](GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  };
  for (auto& [_, m] : primitives_) drop(m);
  for (auto& [_, m] : models_)
    if (m) drop(*m);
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
  glDeleteProgram(program_);
  glDeleteProgram(shadow_program_);
}

GLuint SceneRenderer::compile(const char* vertex, const char* fragment) {
  return compile_program(gles_, vertex, fragment);
}

SceneRenderer::GpuMesh SceneRenderer::upload(const std::vector<float>& vertices,
                                             const std::vector<std::uint32_t>& indices) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
               vertices.data(), GL_STATIC_DRAW);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  const int sizes[] = {3, 3, 2, 4};
  std::size_t offset = 0;
  for (int a = 0; a < 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += sizes[a];
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  for (int a = 4; a <= 10; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return m;
}

GLuint SceneRenderer::texture_file(const std::filesystem::path& file) {
  const std::string key = "file:" + file.string();
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  GLuint t = 0;
  if (px) {
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    stbi_image_free(px);
  }
  return textures_[key] = t ? t : white_;
}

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

bool SceneRenderer::has_model(const std::string& id) {
  MeshDraw d;
  d.model_id = id;
  return mesh_for(d) != &primitives_.at(MeshKind::Box);
}

const SceneRenderer::GpuMesh* SceneRenderer::mesh_for(const MeshDraw& d) {
  if (d.model_id.empty()) return &primitives_.at(d.mesh);
  auto it = models_.find(d.model_id);
  if (it == models_.end()) {
    std::unique_ptr<GpuMesh> gpu;
    if (auto mesh = engine::read_model_file(model_dir_ / (d.model_id + ".mesh"))) {
      // Parts are regrouped by texture: the parts of one texture are drawn together, their
      // colours riding on the vertices.
      std::vector<float> v(mesh->vertices.size() * kFloatsPerVertex);
      std::vector<std::uint32_t> indices;
      std::map<GLuint, std::vector<const engine::ModelPart*>> by_texture;
      gpu = std::make_unique<GpuMesh>();
      for (const auto& p : mesh->parts) {
        const GLuint tex = p.texture.empty() ? white_ : texture_file(model_dir_ / p.texture);
        by_texture[tex].push_back(&p);
        if (p.color.a < 0.999f) gpu->transparent = true;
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
        Batch b{tex, static_cast<std::uint32_t>(indices.size()), 0};
        for (const auto* p : parts) {
          gpu->parts.push_back(
              {p->name, p->color, tex, static_cast<std::uint32_t>(indices.size()), p->index_count});
          indices.insert(indices.end(), mesh->indices.begin() + p->first_index,
                         mesh->indices.begin() + p->first_index + p->index_count);
        }
        b.count = static_cast<std::uint32_t>(indices.size()) - b.first;
        gpu->batches.push_back(b);
      }
      GpuMesh uploaded = upload(v, indices);
      gpu->vao = uploaded.vao;
      gpu->vbo = uploaded.vbo;
      gpu->ibo = uploaded.ibo;
      gpu->centre = (mesh->bounds_min + mesh->bounds_max) * 0.5f;
      gpu->radius = glm::length(mesh->bounds_max - mesh->bounds_min) * 0.5f;
    }
    it = models_.emplace(d.model_id, std::move(gpu)).first;
  }
  return it->second ? it->second.get() : &primitives_.at(MeshKind::Box);
}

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
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, pixels.x, pixels.y);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, pixels.x,
                                   pixels.y);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth_);
}

void SceneRenderer::begin(glm::ivec2 pixels) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window_fbo_);
  ensure_targets(pixels);
  viewport_ = glm::ivec4(0, 0, pixels.x, pixels.y);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  glViewport(0, 0, pixels.x, pixels.y);
  glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SceneRenderer::end() {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window_fbo_));
  glBlitFramebuffer(0, 0, target_size_.x, target_size_.y, 0, 0, target_size_.x, target_size_.y,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_fbo_));
}

void SceneRenderer::draw_groups(const std::vector<Group>& groups, bool shadow_pass) {
  std::vector<Instance> all;
  for (const auto& g : groups) all.insert(all.end(), g.instances.begin(), g.instances.end());
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Instance)), all.data(),
               GL_STREAM_DRAW);
  std::size_t at = 0;
  for (const auto& g : groups) {
    glBindVertexArray(g.mesh->vao);
    const std::size_t base = at * sizeof(Instance);
    for (int c = 0; c < 4; ++c)
      glVertexAttribPointer(
          4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(glm::vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, size_tiling)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, extra)));
    if (!shadow_pass) glBindTexture(GL_TEXTURE_2D, g.texture);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(g.count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::size_t>(g.first) * 4),
                            static_cast<GLsizei>(g.instances.size()));
    at += g.instances.size();
    if (shadow_pass) {
      ++stats_.shadow_draw_calls;
    } else {
      ++stats_.draw_calls;
      stats_.triangles +=
          static_cast<std::int64_t>(g.count / 3) * static_cast<std::int64_t>(g.instances.size());
    }
  }
  glBindVertexArray(0);
}

void SceneRenderer::draw(const SceneView& view, glm::vec2 shake) {
  stats_ = RenderStats{};
  const glm::vec2 px(std::max(target_size_.x, 1), std::max(target_size_.y, 1));
  const glm::mat4 shift = glm::translate(
      glm::mat4(1.0f), glm::vec3(2.0f * shake.x / px.x, -2.0f * shake.y / px.y, 0.0f));
  const glm::mat4 vp = shift * view.projection * view.view;
  const auto planes = frustum_planes(view.projection * view.view);

  // Opaque draws gather into instanced groups by (mesh, texture run); see-through ones and
  // models with repainted parts are drawn one by one, the see-through ones farthest first.
  std::map<std::tuple<const GpuMesh*, std::uint32_t, GLuint>, Group> opaque;
  std::vector<std::pair<float, Group>> blended;
  auto add = [&](std::map<std::tuple<const GpuMesh*, std::uint32_t, GLuint>, Group>& into,
                 const GpuMesh* mesh, std::uint32_t first, std::uint32_t count, GLuint tex,
                 const Instance& inst) {
    Group& g = into[{mesh, first, tex}];
    g.mesh = mesh;
    g.first = first;
    g.count = count;
    g.texture = tex;
    g.instances.push_back(inst);
  };
  for (const MeshDraw& d : view.draws) {
    const GpuMesh* mesh = mesh_for(d);
    const bool is_model = !d.model_id.empty();
    const bool missing = is_model && mesh == &primitives_.at(MeshKind::Box);
    glm::mat4 model = d.model;
    if (missing) {  // no mesh file: the model's box, at the library's size
      const engine::ModelEntry* entry = engine::model_library().find(d.model_id);
      model = d.model * glm::scale(glm::mat4(1.0f), entry ? entry->size : glm::vec3(0.5f));
    }
    const glm::vec3 centre = glm::vec3(model * glm::vec4(mesh->centre, 1.0f));
    const float scale =
        std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                  glm::length(glm::vec3(model[2]))});
    if (!sphere_visible(planes, centre, mesh->radius * scale)) {
      ++stats_.culled;
      continue;
    }
    Instance inst;
    inst.model = model;
    inst.color = is_model ? glm::vec4(1.0f) : to_vec(d.look.color);
    inst.size_tiling = glm::vec4(d.size, d.look.tiling);
    inst.extra = glm::vec4(d.look.emission, is_model ? 0.0f : 1.0f, 0.0f, 0.0f);
    const bool see_through = inst.color.a < 0.999f || mesh->transparent;
    if (!d.overrides.empty() && is_model && !missing) {
      std::map<std::tuple<const GpuMesh*, std::uint32_t, GLuint>, Group> own;
      for (const auto& part : mesh->parts) {
        Instance pi = inst;
        GLuint tex = part.texture;
        for (const auto& [name, look] : d.overrides)
          if (name == part.name) {
            pi.color = to_vec(look.color);
            pi.extra = glm::vec4(look.emission, 0.0f, 1.0f, 0.0f);
            tex = procedural(look.texture);
          }
        add(own, mesh, part.first, part.count, tex, pi);
      }
      for (auto& [_, g] : own) blended.push_back({-1.0f, g});  // drawn after the groups, unsorted
      continue;
    }
    GLuint tex = is_model ? 0 : procedural(d.look.texture);
    if (see_through) {
      for (const auto& b : mesh->batches) {
        Group g{mesh, b.first, b.count, is_model ? b.texture : tex, {inst}};
        blended.push_back({glm::length(centre - view.eye), g});
      }
      continue;
    }
    for (const auto& b : mesh->batches)
      add(opaque, mesh, b.first, b.count, is_model ? b.texture : tex, inst);
  }
  std::vector<Group> groups;
  for (auto& [_, g] : opaque) groups.push_back(std::move(g));
  std::vector<Group>
      singles;  // repainted models (opaque, key -1) first, then see-through far to near
  std::stable_sort(blended.begin(), blended.end(), [](const auto& a, const auto& b) {
    if ((a.first < 0) != (b.first < 0)) return a.first < 0;
    return a.first > b.first;
  });

  // The sun's shadow map, over the stretch of world around the eye.
  glm::mat4 light_vp(1.0f);
  if (view.has_sun) {
    const glm::vec3 dir = glm::normalize(view.light_direction);
    const glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::vec3 focus = view.eye;
    const glm::mat4 light_view = glm::lookAt(focus - dir * 40.0f, focus, up);
    light_vp = glm::ortho(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1.0f, 90.0f) *
               light_view;
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadow_program_);
    glUniformMatrix4fv(glGetUniformLocation(shadow_program_, "u_vp"), 1, GL_FALSE,
                       glm::value_ptr(light_vp));
    draw_groups(groups, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    glViewport(viewport_.x, viewport_.y, viewport_.z, viewport_.w);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(program_);
  auto u = [&](const char* name) { return glGetUniformLocation(program_, name); };
  glUniformMatrix4fv(u("u_vp"), 1, GL_FALSE, glm::value_ptr(vp));
  glUniformMatrix4fv(u("u_light_vp"), 1, GL_FALSE, glm::value_ptr(light_vp));
  glUniform1i(u("u_has_sun"), view.has_sun ? 1 : 0);
  const glm::vec3 sun_dir = glm::normalize(view.light_direction);
  glUniform3fv(u("u_sun_dir"), 1, glm::value_ptr(sun_dir));
  // Light values are linear: the scene's colours are sRGB.
  const glm::vec3 sun =
      glm::pow(glm::max(view.light_color, glm::vec3(0.0f)), glm::vec3(2.2f)) * 1.1f;
  glUniform3fv(u("u_sun_color"), 1, glm::value_ptr(sun));
  const glm::vec3 sky =
      glm::pow(glm::vec3(view.sky_top.r, view.sky_top.g, view.sky_top.b), glm::vec3(2.2f));
  const glm::vec3 sky_lin = glm::mix(glm::vec3(0.42f), sky, 0.35f);
  const glm::vec3 ground_lin = sky_lin * 0.55f;
  glUniform3fv(u("u_sky"), 1, glm::value_ptr(sky_lin));
  glUniform3fv(u("u_ground"), 1, glm::value_ptr(ground_lin));
  glUniform3fv(u("u_eye"), 1, glm::value_ptr(view.eye));
  const glm::vec3 fog =
      glm::pow(glm::vec3(view.sky_bottom.r, view.sky_bottom.g, view.sky_bottom.b), glm::vec3(2.2f));
  glUniform3fv(u("u_fog_color"), 1, glm::value_ptr(fog));
  glUniform2f(u("u_fog"), 25.0f, 140.0f);
  // The lights nearest the eye, at most kMaxLights.
  std::vector<LightView> lights = view.lights;
  std::sort(lights.begin(), lights.end(), [&](const LightView& a, const LightView& b) {
    return glm::length(a.position - view.eye) - a.range <
           glm::length(b.position - view.eye) - b.range;
  });
  if (lights.size() > kMaxLights) lights.resize(kMaxLights);
  std::vector<glm::vec4> pos, col, dir;
  for (const auto& l : lights) {
    pos.emplace_back(l.position, l.range);
    col.emplace_back(glm::pow(glm::max(l.color, glm::vec3(0.0f)), glm::vec3(2.2f)), 0.0f);
    dir.emplace_back(l.direction, l.cos_cutoff);
  }
  glUniform1i(u("u_light_count"), static_cast<GLint>(lights.size()));
  if (!lights.empty()) {
    glUniform4fv(u("u_light_pos"), static_cast<GLsizei>(pos.size()), glm::value_ptr(pos[0]));
    glUniform4fv(u("u_light_color"), static_cast<GLsizei>(col.size()), glm::value_ptr(col[0]));
    glUniform4fv(u("u_light_dir"), static_cast<GLsizei>(dir.size()), glm::value_ptr(dir[0]));
  }
  glUniform1i(u("u_tex"), 0);
  glUniform1i(u("u_shadow"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  glActiveTexture(GL_TEXTURE0);
  draw_groups(groups, false);
  bool blending = false;
  for (auto& [distance, g] : blended) {
    if (distance >= 0 && !blending) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      blending = true;
    }
    draw_groups({g}, false);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace cafe_app
