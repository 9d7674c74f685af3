/*
 * Converts a ModelMesh to the bytes of a mesh file and back. Writer and Reader handle the same
 * fields in the same order, so a change in write_model_file needs its counterpart in
 * parse_model_file. When reading, the file is loaded under a size limit and then parsed, and a
 * mesh comes back only if every count, range and index fits the data. Textures are separate files
 * with their own read and decode steps.
 */
#include "platform/engine/models/model_file.hpp"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/core/regular_files.hpp"
#include "platform/engine/net/network.hpp"

namespace engine {
namespace {

constexpr char kMagic[8] = {'C', 'A', 'F', 'E', 'M', 'S', 'H', '1'};

struct Writer {
  std::vector<char> bytes;
  void raw(const void* p, std::size_t n) {
    const char* c = static_cast<const char*>(p);
    bytes.insert(bytes.end(), c, c + n);
  }
  // The bytes are copied as they lie in memory, so the file's little-endian layout relies on a
  // little-endian machine, here and in Reader.
  void u32(std::uint32_t v) { raw(&v, 4); }
  void f32(float v) { raw(&v, 4); }
  void text(const std::string& s) {
    // The length takes one byte, so a longer text is cut: of 300 bytes the first 255 are kept.
    const std::uint8_t n = static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 255));
    raw(&n, 1);
    raw(s.data(), n);
  }
};

// A failed read is remembered: `ok` stays false and later numbers come back as 0, so a caller can
// read several fields and test once. `bytes` is only a view, and the data behind it must outlive
// the Reader.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
  bool ok = true;
  bool raw(void* p, std::size_t n) {
    // `at` never passes the end, so the subtraction cannot wrap, whereas `at + n` could with a
    // huge `n`.
    if (!ok || bytes.size() - at < n) return ok = false;
    std::memcpy(p, bytes.data() + at, n);
    at += n;
    return true;
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    raw(&v, 4);
    return v;
  }
  float f32() {
    float v = 0;
    raw(&v, 4);
    return v;
  }
  std::string text() {
    std::uint8_t n = 0;
    if (!raw(&n, 1)) return {};
    std::string s(n, '\0');
    raw(s.data(), n);
    return s;
  }
};

}  // namespace

bool write_model_file(const std::filesystem::path& file, const ModelMesh& mesh) {
  Writer w;
  w.raw(kMagic, sizeof(kMagic));
  w.u32(static_cast<std::uint32_t>(mesh.vertices.size()));
  w.u32(static_cast<std::uint32_t>(mesh.indices.size()));
  w.u32(static_cast<std::uint32_t>(mesh.parts.size()));
  for (int i = 0; i < 3; ++i) w.f32(mesh.bounds_min[i]);
  for (int i = 0; i < 3; ++i) w.f32(mesh.bounds_max[i]);
  for (const auto& p : mesh.parts) {
    w.u32(p.first_index);
    w.u32(p.index_count);
    for (int i = 0; i < 4; ++i) w.f32(p.color[i]);
    w.text(p.name);
    w.text(p.texture);
  }
  // Eight floats of 4 bytes leave no room for padding. A field added to ModelVertex stops the
  // build here, because it would change the file format too.
  static_assert(sizeof(ModelVertex) == 32, "vertices are written as they lie in memory");
  w.raw(mesh.vertices.data(), mesh.vertices.size() * sizeof(ModelVertex));
  w.raw(mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
  std::ofstream out(file, std::ios::binary);
  out.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
  return static_cast<bool>(out);
}

std::optional<ModelMesh> read_model_file(const std::filesystem::path& file, std::string* problem) {
  std::string why;
  const auto text = read_regular_file(file, kMaxModelFileBytes, why);
  if (!text) {
    // The reading step's own reason is passed on; damage found while parsing gets one general
    // message.
    if (problem) *problem = why;
    return std::nullopt;
  }
  auto mesh = parse_model_file(*text);
  if (!mesh && problem) *problem = "is not a mesh file or is damaged";
  return mesh;
}

std::optional<ModelMesh> parse_model_file(std::string_view text) {
  const std::string_view bytes = text;
  Reader r{bytes};
  char magic[8];
  if (!r.raw(magic, 8) || std::memcmp(magic, kMagic, 8) != 0) return std::nullopt;
  // The three counts are read from left to right, in the order they were written. A file of 3200
  // bytes can hold at most 100 vertices of 32 bytes, so a larger count is refused before the
  // vectors are resized.
  const std::uint32_t vertices = r.u32(), indices = r.u32(), parts = r.u32();
  // Sizes are checked against what the file holds before anything is allocated for them.
  if (!r.ok || parts > 4096 || vertices > bytes.size() / sizeof(ModelVertex) ||
      indices > bytes.size() / 4)
    return std::nullopt;
  ModelMesh m;
  for (int i = 0; i < 3; ++i) m.bounds_min[i] = r.f32();
  for (int i = 0; i < 3; ++i) m.bounds_max[i] = r.f32();
  m.parts.resize(parts);
  for (auto& p : m.parts) {
    p.first_index = r.u32();
    p.index_count = r.u32();
    for (int i = 0; i < 4; ++i) p.color[i] = r.f32();
    p.name = r.text();
    p.texture = r.text();
    // Added in 64 bits because a 32-bit sum could wrap: 4294967295 + 2 would become 1 and pass. A
    // part may end exactly at the last index.
    if (static_cast<std::uint64_t>(p.first_index) + p.index_count > indices) return std::nullopt;
    if (p.texture.find('/') != std::string::npos || p.texture.find('\\') != std::string::npos)
      return std::nullopt;  // textures lie beside the mesh, never elsewhere
  }
  m.vertices.resize(vertices);
  m.indices.resize(indices);
  r.raw(m.vertices.data(), vertices * sizeof(ModelVertex));
  r.raw(m.indices.data(), indices * sizeof(std::uint32_t));
  // Bytes left over are as wrong as missing ones: they mean the counts do not describe this file.
  // This also catches any short read since the counts.
  if (!r.ok || r.at != bytes.size()) return std::nullopt;
  // An index equal to the vertex count is already one too far. A mesh without vertices can
  // therefore have no indices either.
  for (std::uint32_t i : m.indices)
    if (i >= vertices) return std::nullopt;
  return m;
}

std::shared_ptr<Texture> read_model_texture(const std::filesystem::path& file,
                                            std::string& problem) {
  const auto bytes = read_regular_file(file, kMaxModelFileBytes, problem);
  if (!bytes) return nullptr;
  std::string why;
  auto texture = decode_model_texture(*bytes, &why);
  // Marks the failure as one of decoding; when the file could not be read, `problem` already holds
  // the reader's reason.
  if (!texture) problem = "does not decode: " + why;
  return texture;
}

std::shared_ptr<Texture> decode_model_texture(std::string_view bytes, std::string* why) {
  return decode_picture(bytes, kMaxModelTextureSide, kMaxModelTextureSide, why);
}

}  // namespace engine
