// model-pack: converts the models that content/models/models.json lists from Debian's furniture
// catalogs into the game's runtime meshes (see platform/engine/models/model_file.hpp).
//
//   model-pack MANIFEST OUT_DIR
//
// For each model: read the OBJ (and its MTL and textures) from the catalog's zip with assimp;
// keep triangles only (some files hold line "faces"); apply the catalog's rotation; scale it to
// the catalog's width, height and depth and centre it on its bounds; mirror it into the game's
// left-handed world (its front still along +z); simplify it to the triangle budget with
// meshoptimizer; write OUT_DIR/<id>.mesh and its textures (at most 512 pixels a side) and a line in
// OUT_DIR/index.json, which records creator, catalog and triangle counts for the credits and the
// tests.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/engine/models/model_file.hpp"
#include "platform/engine/models/model_library.hpp"
#include "tools/model_pack/catalog.hpp"

// The single-file image libraries are compiled here, quietly: their warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;
using namespace model_pack;

namespace {

constexpr int kMaxTextureSide = 512;

// Serves assimp's file reads (the OBJ, then its MTL) from the catalog's zip.
class ZipStream : public Assimp::IOStream {
 public:
  explicit ZipStream(std::vector<char> bytes) : bytes_(std::move(bytes)) {}
  size_t Read(void* buffer, size_t size, size_t count) override {
    if (size == 0) return 0;
    const size_t n = std::min(count, (bytes_.size() - at_) / size);
    std::memcpy(buffer, bytes_.data() + at_, n * size);
    at_ += n * size;
    return n;
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    size_t to = origin == aiOrigin_SET   ? offset
                : origin == aiOrigin_CUR ? at_ + offset
                                         : bytes_.size() + offset;
    if (to > bytes_.size()) return aiReturn_FAILURE;
    at_ = to;
    return aiReturn_SUCCESS;
  }
  size_t Tell() const override { return at_; }
  size_t FileSize() const override { return bytes_.size(); }
  void Flush() override {}

 private:
  std::vector<char> bytes_;
  size_t at_ = 0;
};

class ZipFiles : public Assimp::IOSystem {
 public:
  explicit ZipFiles(ZipArchive& zip) : zip_(zip) {}
  bool Exists(const char* file) const override { return zip_.contains(file); }
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode) override {
    if (std::strchr(mode, 'w')) return nullptr;
    auto bytes = zip_.read(file);
    return bytes ? new ZipStream(std::move(*bytes)) : nullptr;
  }
  void Close(Assimp::IOStream* stream) override { delete stream; }

 private:
  ZipArchive& zip_;
};

struct Converted {
  engine::ModelMesh mesh;
  std::size_t source_triangles = 0;
  std::vector<std::string> missing_textures;
};

// Writes a texture of the catalog at most kMaxTextureSide pixels a side: JPEG when opaque, PNG
// when it has see-through pixels. Returns the file name, or empty when it cannot be decoded.
std::string write_texture(const std::vector<char>& bytes, const fs::path& out_dir,
                          const std::string& stem) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) return {};
  bool alpha = false;
  for (std::size_t i = 3; i < static_cast<std::size_t>(w) * h * 4; i += 4)
    if (pixels[i] < 250) alpha = true;
  const float k = std::min(1.0f, static_cast<float>(kMaxTextureSide) / std::max(w, h));
  const int tw = std::max(1, static_cast<int>(std::lround(w * k))),
            th = std::max(1, static_cast<int>(std::lround(h * k)));
  std::vector<stbi_uc> sized(static_cast<std::size_t>(tw) * th * 4);
  stbir_resize_uint8(pixels, w, h, 0, sized.data(), tw, th, 0, 4);
  stbi_image_free(pixels);
  const std::string name = stem + (alpha ? ".png" : ".jpg");
  const std::string path = (out_dir / name).string();
  const int ok = alpha ? stbi_write_png(path.c_str(), tw, th, 4, sized.data(), tw * 4)
                       : stbi_write_jpg(path.c_str(), tw, th, 4, sized.data(), 85);
  return ok ? name : std::string();
}

glm::vec3 rotate(const float* r, glm::vec3 p) {
  return {r[0] * p.x + r[1] * p.y + r[2] * p.z, r[3] * p.x + r[4] * p.y + r[5] * p.z,
          r[6] * p.x + r[7] * p.y + r[8] * p.z};
}

// Simplifies one part's triangles towards `target` triangles, keeping its look where it can.
std::vector<unsigned> simplify(const std::vector<unsigned>& indices,
                               const std::vector<engine::ModelVertex>& vertices,
                               std::size_t target) {
  if (indices.size() / 3 <= target) return indices;
  std::vector<unsigned> out(indices.size());
  const float* positions = &vertices[0].position.x;
  std::size_t n = 0;
  for (float error : {0.01f, 0.03f, 0.08f}) {
    n = meshopt_simplify(out.data(), indices.data(), indices.size(), positions, vertices.size(),
                         sizeof(engine::ModelVertex), target * 3, error, 0, nullptr);
    if (n / 3 <= target + target / 4) break;
  }
  if (n / 3 > target + target / 4)  // seams keep the careful simplifier from going far enough
    n = meshopt_simplifySloppy(out.data(), indices.data(), indices.size(), positions,
                               vertices.size(), sizeof(engine::ModelVertex), target * 3, 0.1f,
                               nullptr);
  out.resize(n);
  return out;
}

Converted convert(ZipArchive& zip, const CatalogEntry& entry, const engine::ModelEntry& model,
                  int budget, const fs::path& out_dir) {
  Assimp::Importer importer;
  importer.SetIOHandler(new ZipFiles(zip));  // the importer owns it
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                              aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  const std::string obj = normalise_path(entry.model);
  const aiScene* scene = importer.ReadFile(
      obj, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
               aiProcess_PreTransformVertices | aiProcess_GenSmoothNormals);
  if (!scene) throw std::runtime_error(model.id + ": " + importer.GetErrorString());
  const std::string folder = obj.substr(0, obj.rfind('/') + 1);

  struct Part {
    engine::ModelPart info;
    std::vector<engine::ModelVertex> vertices;
    std::vector<unsigned> indices;
  };
  std::map<unsigned, Part> parts;  // by material index
  glm::vec3 lo(1e30f), hi(-1e30f);
  Converted c;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    // Line and point "faces" were split off by SortByPType; only triangle meshes are kept.
    if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) ||
        (mesh->mPrimitiveTypes & (aiPrimitiveType_POINT | aiPrimitiveType_LINE)))
      continue;
    Part& part = parts[mesh->mMaterialIndex];
    const unsigned base = static_cast<unsigned>(part.vertices.size());
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      engine::ModelVertex out;
      const aiVector3D& p = mesh->mVertices[v];
      out.position = rotate(entry.rotation, {p.x, p.y, p.z});
      if (mesh->HasNormals()) {
        const aiVector3D& n = mesh->mNormals[v];
        out.normal = rotate(entry.rotation, {n.x, n.y, n.z});
      }
      if (mesh->HasTextureCoords(0))
        out.uv = {mesh->mTextureCoords[0][v].x, 1.0f - mesh->mTextureCoords[0][v].y};
      lo = glm::min(lo, out.position);
      hi = glm::max(hi, out.position);
      part.vertices.push_back(out);
    }
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      for (unsigned k = 0; k < 3; ++k) part.indices.push_back(base + mesh->mFaces[f].mIndices[k]);
    c.source_triangles += mesh->mNumFaces;
  }
  if (parts.empty() || c.source_triangles == 0)
    throw std::runtime_error(model.id + ": no triangles");

  // Scale to the catalog's size, centre on the bounds, and mirror x: the catalog's models face
  // +z in a right-handed world; the game's world is left-handed, and its objects look along +z,
  // so a model's front stays at +z (a person looks where its object looks).
  const glm::vec3 extent = glm::max(hi - lo, glm::vec3(1e-6f));
  const glm::vec3 scale = model.size / extent;
  const glm::vec3 centre = (lo + hi) * 0.5f;
  const glm::vec3 mirror(-1.0f, 1.0f, 1.0f);

  int texture_count = 0;
  std::map<std::string, std::string> written;  // source path -> file: parts share a texture
  for (auto& [material_index, part] : parts) {
    for (auto& v : part.vertices) {
      v.position = (v.position - centre) * scale * mirror;
      v.normal = glm::length(v.normal) > 0 ? glm::normalize(v.normal / scale * mirror)
                                           : glm::vec3(0, 1, 0);
    }
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3)
      std::swap(part.indices[i + 1], part.indices[i + 2]);

    const aiMaterial* mat = scene->mMaterials[material_index];
    aiString name;
    mat->Get(AI_MATKEY_NAME, name);
    part.info.name = name.C_Str();
    aiColor4D diffuse(0.8f, 0.8f, 0.8f, 1.0f);
    mat->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    float opacity = 1.0f;
    mat->Get(AI_MATKEY_OPACITY, opacity);
    part.info.color = {diffuse.r, diffuse.g, diffuse.b, std::clamp(opacity, 0.0f, 1.0f)};
    aiString texture;
    if (mat->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) {
      std::string path = normalise_path(folder + texture.C_Str());
      if (!zip.contains(path))
        path = folder + path.substr(path.rfind('/') + 1);  // absolute paths of the author's disk
      if (auto done = written.find(path); done != written.end()) {
        part.info.texture = done->second;
      } else if (auto bytes = zip.read(path)) {
        part.info.texture = written[path] =
            write_texture(*bytes, out_dir, model.id + "_" + std::to_string(texture_count++));
      }
      if (part.info.texture.empty())
        c.missing_textures.push_back(texture.C_Str());
      else
        part.info.color = {1.0f, 1.0f, 1.0f, part.info.color.a};  // the texture carries the colour
    }
  }

  // Each part gets a share of the budget in proportion to its triangles.
  for (auto& [_, part] : parts) {
    const std::size_t tris = part.indices.size() / 3;
    const std::size_t target = std::max<std::size_t>(
        4, static_cast<std::size_t>(static_cast<double>(budget) * tris / c.source_triangles));
    std::vector<unsigned> kept = simplify(part.indices, part.vertices, target);
    if (kept.empty()) continue;
    meshopt_optimizeVertexCache(kept.data(), kept.data(), kept.size(), part.vertices.size());
    std::unordered_map<unsigned, unsigned> remap;
    engine::ModelPart info = part.info;
    info.first_index = static_cast<std::uint32_t>(c.mesh.indices.size());
    for (unsigned i : kept) {
      auto [it, fresh] = remap.emplace(i, static_cast<unsigned>(c.mesh.vertices.size()));
      if (fresh) c.mesh.vertices.push_back(part.vertices[i]);
      c.mesh.indices.push_back(it->second);
    }
    info.index_count = static_cast<std::uint32_t>(kept.size());
    c.mesh.parts.push_back(info);
  }
  // Simplifying drops outlying tips (a leaf, a hand), which shrinks the bounds: the kept
  // triangles are fitted to the catalog's size once more, since that size is what colliders use.
  glm::vec3 kept_lo(1e30f), kept_hi(-1e30f);
  for (const auto& v : c.mesh.vertices) {
    kept_lo = glm::min(kept_lo, v.position);
    kept_hi = glm::max(kept_hi, v.position);
  }
  const glm::vec3 refit = model.size / glm::max(kept_hi - kept_lo, glm::vec3(1e-6f));
  const glm::vec3 kept_centre = (kept_lo + kept_hi) * 0.5f;
  for (auto& v : c.mesh.vertices) {
    v.position = (v.position - kept_centre) * refit;
    v.normal = glm::normalize(v.normal / refit);
  }
  c.mesh.bounds_min = -model.size * 0.5f;
  c.mesh.bounds_max = model.size * 0.5f;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: model-pack MANIFEST OUT_DIR\n";
    return 2;
  }
  engine::ModelLibrary library;
  const auto problems = library.load(argv[1]);
  for (const auto& p : problems) std::cerr << p << "\n";
  if (!problems.empty()) return 1;
  const fs::path out_dir = argv[2];
  fs::create_directories(out_dir);

  std::map<std::string, std::unique_ptr<ZipArchive>> zips;
  std::map<std::string, std::map<std::string, CatalogEntry>> catalogs;
  nlohmann::json index = nlohmann::json::object();
  int failures = 0;
  for (const auto& [id, model] : library.entries()) {
    try {
      if (!zips.count(model.catalog)) {
        auto zip = std::make_unique<ZipArchive>(
            (fs::path(library.catalogs) / (model.catalog + ".sh3f")).string());
        auto props = zip->read("PluginFurnitureCatalog.properties");
        if (!props)
          throw std::runtime_error(model.catalog + ": no PluginFurnitureCatalog.properties");
        catalogs[model.catalog] =
            catalog_entries(parse_properties(std::string(props->begin(), props->end())));
        zips[model.catalog] = std::move(zip);
      }
      auto it = catalogs[model.catalog].find(model.entry);
      if (it == catalogs[model.catalog].end())
        throw std::runtime_error(id + ": no entry " + model.entry + " in " + model.catalog);
      const CatalogEntry& entry = it->second;
      // The manifest's size is what the headless game sizes colliders with: it must be the
      // catalog's.
      const glm::vec3 catalog_size(entry.width / 100.0f, entry.height / 100.0f,
                                   entry.depth / 100.0f);
      if (glm::any(glm::greaterThan(glm::abs(catalog_size - model.size), glm::vec3(0.001f))))
        throw std::runtime_error(id + ": size in the manifest differs from the catalog's");
      Converted c = convert(*zips[model.catalog], entry, model, library.triangle_budget, out_dir);
      if (!engine::write_model_file(out_dir / (id + ".mesh"), c.mesh))
        throw std::runtime_error(id + ": cannot write");
      nlohmann::json parts = nlohmann::json::array(), textures = nlohmann::json::array();
      for (const auto& p : c.mesh.parts) {
        parts.push_back(p.name);
        if (!p.texture.empty()) textures.push_back(p.texture);
      }
      index[id] = {{"file", id + ".mesh"},
                   {"catalog", model.catalog},
                   {"entry", model.entry},
                   {"name", entry.name},
                   {"creator", entry.creator},
                   {"source", normalise_path(entry.model)},
                   {"triangles", c.mesh.triangle_count()},
                   {"source_triangles", c.source_triangles},
                   {"parts", parts},
                   {"textures", textures},
                   {"missing_textures", c.missing_textures}};
    } catch (const std::exception& e) {
      std::cerr << "model-pack: " << e.what() << "\n";
      ++failures;
    }
  }
  std::ofstream(out_dir / "index.json") << index.dump(1) << "\n";
  return failures ? 1 : 0;
}
