// The runtime mesh file and the model library: what the model pack writes reads back whole, a
// damaged file is refused before any of it reaches the graphics driver, and a manifest's
// problems are named.
#include "platform/engine/models/model_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/engine/models/model_library.hpp"

namespace {

namespace fs = std::filesystem;

// The process id in the folder name keeps test programs that run at the same time out of each
// other's files. Tests within one process share the folder, so two that use the same name
// overwrite each other.
fs::path scratch(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("cafe-model-file-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// Two triangles in two parts, the second textured.
engine::ModelMesh two_parts() {
  engine::ModelMesh m;
  // The four corners of a unit square in the plane y = 0, each given as position, normal and
  // texture coordinate.
  m.vertices = {{{0, 0, 0}, {0, 1, 0}, {0, 0}},
                {{1, 0, 0}, {0, 1, 0}, {1, 0}},
                {{0, 0, 1}, {0, 1, 0}, {0, 1}},
                {{1, 0, 1}, {0, 1, 0}, {1, 1}}};
  m.indices = {0, 1, 2, 1, 3, 2};
  // The last two numbers of a part are its first index and its index count: 0 to 2 for "frame", 3
  // to 5 for "screen". Together they cover the six indices exactly, which the damage cases rely
  // on.
  m.parts = {{"frame", {0.2f, 0.3f, 0.4f, 1.0f}, "", 0, 3},
             {"screen", {1, 1, 1, 0.5f}, "desk_0.jpg", 3, 3}};
  // The bounds are typed in by hand to match the corners above, so moving a vertex means changing
  // them too.
  m.bounds_min = {0, 0, 0};
  m.bounds_max = {1, 0, 1};
  return m;
}

// A file that cannot be opened yields an empty vector, not an error.
std::vector<char> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& file, const std::vector<char>& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // caller reads the file back.
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ModelFile, WhatIsWrittenReadsBackWhole) {
  const auto file = scratch("whole.mesh");
  ASSERT_TRUE(engine::write_model_file(file, two_parts()));
  const auto m = engine::read_model_file(file);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->vertices.size(), 4u);
  EXPECT_EQ(m->indices, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));
  ASSERT_EQ(m->parts.size(), 2u);
  // The later part and the last vertex are checked because a wrong length earlier in the file
  // would shift everything after it.
  EXPECT_EQ(m->parts[1].name, "screen");
  EXPECT_EQ(m->parts[1].texture, "desk_0.jpg");
  EXPECT_EQ(m->parts[1].first_index, 3u);
  EXPECT_FLOAT_EQ(m->parts[1].color.a, 0.5f);
  EXPECT_FLOAT_EQ(m->parts[0].color.g, 0.3f);
  EXPECT_EQ(m->vertices[3].uv, glm::vec2(1, 1));
  EXPECT_EQ(m->bounds_max, glm::vec3(1, 0, 1));
  EXPECT_EQ(m->triangle_count(), 2u);
}

// Each case damages a good file in one way; every one must be refused.
TEST(ModelFile, DamagedFilesAreRefused) {
  const auto good = scratch("good.mesh");
  ASSERT_TRUE(engine::write_model_file(good, two_parts()));
  const std::vector<char> bytes = bytes_of(good);
  // The magic ends at byte 7 and the vertex count starts at byte 8; the first part follows these
  // 44 bytes.
  const std::size_t header = 8 + 12 + 24;
  // The six four-byte indices are the last 24 bytes of the file, so their place can be counted
  // back from the end.
  const std::size_t index_data = bytes.size() - 6 * 4;
  struct Case {
    const char* what;
    std::function<void(std::vector<char>&)> damage;
  };
  // The lambdas that capture by reference use the two offsets above. The magic case works only
  // while the eighth byte of a good file is not already '2'.
  const Case cases[] = {
      {"another magic", [](std::vector<char>& b) { b[7] = '2'; }},
      {"cut short in the indices", [](std::vector<char>& b) { b.resize(b.size() - 3); }},
      {"cut short in the header", [](std::vector<char>& b) { b.resize(12); }},
      {"bytes left over", [](std::vector<char>& b) { b.push_back(0); }},
      {"an index past the vertices",
       [&](std::vector<char>& b) {
         // Four vertices allow indices 0 to 3, so 4 is the smallest bad value. It replaces the
         // second index.
         const std::uint32_t bad = 4;
         std::memcpy(&b[index_data + 4], &bad, 4);
       }},
      {"a part past the indices",
       [&](std::vector<char>& b) {
         const std::uint32_t bad = 5;  // second part: first index 5, three indices -> 8 > 6
         // The 31 bytes added to the header step over the whole first part, the 5 being the
         // letters of "frame". Renaming that part or giving it a texture moves this offset.
         std::memcpy(&b[header + 8 + 16 + 1 + 5 + 1], &bad, 4);
       }},
      {"a vertex count larger than the file",
       [](std::vector<char>& b) {
         // This claims 1,073,741,824 vertices. At 32 bytes each, a size worked out in 32 bits
         // would wrap round to 0 and seem to fit.
         const std::uint32_t huge = 0x40000000u;
         std::memcpy(&b[8], &huge, 4);
       }},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so damage does not add up from one case to the next.
    std::vector<char> damaged = bytes;
    c.damage(damaged);
    const auto file = scratch("damaged.mesh");
    write_bytes(file, damaged);
    EXPECT_FALSE(engine::read_model_file(file)) << c.what;
  }
  // Without this check a reader that refused everything would pass all the cases above.
  EXPECT_TRUE(engine::read_model_file(good)) << "the undamaged file still reads";
  EXPECT_FALSE(engine::read_model_file(scratch("missing.mesh")));
}

TEST(ModelFile, ATextureOutsideTheMeshFolderIsRefused) {
  for (const char* texture : {"../secret.jpg", "sub/desk.jpg", "..\\desk.jpg"}) {
    auto m = two_parts();
    m.parts[1].texture = texture;
    const auto file = scratch("escape.mesh");
    // The writer accepts these names, so the refusal has to come from the reader. Backslashes
    // count as separators on every platform.
    ASSERT_TRUE(engine::write_model_file(file, m));
    EXPECT_FALSE(engine::read_model_file(file)) << texture;
  }
}

TEST(ModelLibrary, AManifestsProblemsAreNamedAndGoodEntriesKept) {
  const auto file = scratch("models.json");
  // One good entry and four bad ones: a zero height, a size of two numbers, a missing id and a
  // repeated id. The problems are expected in this same order.
  std::ofstream(file) << R"({"catalogs": "/cat", "triangle_budget": 3000, "models": [
    {"id": "desk", "catalog": "C", "entry": "lbDesk", "size": [1.6, 0.723, 0.8]},
    {"id": "flat", "size": [1, 0, 1]},
    {"id": "short", "size": [1, 1]},
    {"size": [1, 1, 1]},
    {"id": "desk", "size": [2, 2, 2]}]})";
  engine::ModelLibrary lib;
  const auto problems = lib.load(file);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_NE(problems[0].find("'flat' needs \"size\""), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("'short'"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("needs an \"id\""), std::string::npos) << problems[2];
  EXPECT_NE(problems[3].find("'desk' is listed twice"), std::string::npos) << problems[3];
  ASSERT_TRUE(lib.find("desk"));
  EXPECT_EQ(lib.find("desk")->size, glm::vec3(1.6f, 0.723f, 0.8f)) << "the first listing stands";
  EXPECT_EQ(lib.triangle_budget, 3000);
  EXPECT_EQ(lib.catalogs, "/cat");
  EXPECT_FALSE(lib.find("flat"));
}

TEST(ModelLibrary, AnUnreadableManifestSaysSo) {
  engine::ModelLibrary lib;
  // A missing file counts as one problem, returned in the same list as faulty entries.
  EXPECT_EQ(lib.load(scratch("absent.json")).size(), 1u);
  const auto bad = scratch("bad.json");
  std::ofstream(bad) << "{not json";
  const auto problems = lib.load(bad);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("not valid JSON"), std::string::npos);
  EXPECT_TRUE(lib.empty());
}

}  // namespace
