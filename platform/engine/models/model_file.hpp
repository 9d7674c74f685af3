#pragma once
// The game's runtime mesh file (".mesh"): one model converted from the furniture catalogs, in
// metres, centred on its bounds, ready to upload as it is. A format of our own rather than glTF:
// the renderer needs positions, normals, texture coordinates, 32-bit indices and one coloured,
// optionally textured part per material, and nothing else; a file of that shape loads with a
// single read, needs no decoder library on phones or the web, and stays small once simplified.
//
// Layout (little-endian): "CAFEMSH1", u32 vertex count, u32 index count, u32 part count,
// f32 bounds min[3], max[3]; per part: u32 first index, u32 index count, f32 colour[4],
// u8 name length + name, u8 texture length + texture file (beside the mesh, or empty);
// vertices (f32 position[3], normal[3], uv[2]); u32 indices.
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/components/rendering.hpp"

namespace engine {

struct ModelVertex {
  glm::vec3 position{0.0f}, normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

struct ModelPart {
  std::string name;       // the source material's name (what scene overrides refer to)
  glm::vec4 color{1.0f};  // linear base colour, alpha for see-through parts
  std::string texture;    // file name beside the mesh file, empty for none
  std::uint32_t first_index = 0, index_count = 0;
};

struct ModelMesh {
  std::vector<ModelVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<ModelPart> parts;
  glm::vec3 bounds_min{0.0f}, bounds_max{0.0f};
  std::size_t triangle_count() const { return indices.size() / 3; }
};

// Writes `mesh` to `file`; false when the file cannot be written.
bool write_model_file(const std::filesystem::path& file, const ModelMesh& mesh);
// The largest mesh or texture file read, and the largest texture side (the model pack writes
// 512 at most; a picture whose header says more is refused before it is decoded).
inline constexpr std::size_t kMaxModelFileBytes = std::size_t{64} << 20;
inline constexpr int kMaxModelTextureSide = 2048;

// Reads a mesh file; nothing (with `problem` set when given) when it is missing, not a regular
// file (a FIFO, a folder), truncated, or its parts or indices point outside the data (a damaged
// file must not reach the graphics driver).
std::optional<ModelMesh> read_model_file(const std::filesystem::path& file,
                                         std::string* problem = nullptr);
// The same checks on the bytes of a mesh file.
std::optional<ModelMesh> parse_model_file(std::string_view bytes);

// A model's texture file beside its mesh (PNG or JPEG), decoded within kMaxModelTextureSide and
// within the size its header gives; null with `problem` set ("is not a regular file (a FIFO)",
// "does not decode: the picture's data inflates to more than ...").
std::shared_ptr<Texture> read_model_texture(const std::filesystem::path& file,
                                            std::string& problem);
// The decoding alone, for the fuzz target.
std::shared_ptr<Texture> decode_model_texture(std::string_view bytes, std::string* why = nullptr);

}  // namespace engine
