// The model pack the build converts from the furniture catalogs: every model of the library is
// there at the catalog's size (the converter refuses a manifest whose sizes differ from the
// catalog's) within its triangle budget, every model a scene names exists, and CREDITS.md
// credits every converted model's creator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/engine/models/model_file.hpp"
#include "platform/engine/models/model_library.hpp"
#include "tests/support/scene_files.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

#ifdef CAFE_MODEL_DIR
// Both branches define the folder and the macro, so the helpers and tests below compile whether or
// not a pack was built.
const fs::path kPack = CAFE_MODEL_DIR;
#define NEEDS_PACK()
#else
const fs::path kPack;
// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test body, ahead of anything that reads the pack.
#define NEEDS_PACK() \
  GTEST_SKIP() << "the model pack is not built here (tools/deps.sh installs what it needs)"
#endif

engine::ModelLibrary shipped_library() {
  engine::ModelLibrary lib;
  // The path is relative, so the tests must run from the repository root. EXPECT is used because
  // ASSERT cannot return from a function that has a result.
  EXPECT_EQ(lib.load("content/models/models.json"), std::vector<std::string>{});
  return lib;
}

json pack_index() {
  std::ifstream in(kPack / "index.json");
  EXPECT_TRUE(in) << "no index.json in " << kPack;
  // A missing index records a failure and gives an empty object, which the caller's own emptiness
  // check then stops on. Malformed JSON throws instead.
  return in ? json::parse(in) : json::object();
}

// Every "model" a scene file's renderers name, with the file that names it.
std::vector<std::pair<std::string, std::string>> models_named_by_scenes() {
  // A model named by several objects appears once for each of them, so a failure can point to
  // every file concerned.
  std::vector<std::pair<std::string, std::string>> out;
  cafe_test::for_each_scene_object("content/scenes", [&](const json& j, const std::string& file) {
    // Both contains() checks must come before the lookups below: operator[] on a const json object
    // must not be given a missing key.
    if (j.value("type", std::string()) == "MeshRenderer" && j.contains("fields") &&
        j["fields"].contains("model"))
      out.emplace_back(j["fields"]["model"].get<std::string>(), file);
  });
  return out;
}

TEST(ModelPack, EveryModelIsThereAtItsCatalogSizeWithinTheBudget) {
  NEEDS_PACK();
  const auto lib = shipped_library();
  ASSERT_GT(lib.triangle_budget, 0);
  // An empty library would let the loop below pass without checking a single model.
  ASSERT_FALSE(lib.empty());
  for (const auto& [id, entry] : lib.entries()) {
    const auto mesh = engine::read_model_file(kPack / (id + ".mesh"));
    ASSERT_TRUE(mesh) << id << ": no readable mesh in the pack";
    // The extent comes from the bounds stored in the mesh file; it is not measured again from the
    // vertices.
    const glm::vec3 extent = mesh->bounds_max - mesh->bounds_min;
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(extent[axis], entry.size[axis], 0.01f) << id << " axis " << axis;
    const glm::vec3 centre = (mesh->bounds_max + mesh->bounds_min) * 0.5f;
    EXPECT_LT(glm::length(centre), 0.01f) << id << ": models are centred on their bounds";
    // About the budget: the simplifier may stop a little above its target on seams.
    EXPECT_LE(mesh->triangle_count(), static_cast<std::size_t>(lib.triangle_budget * 1.1)) << id;
    // A mesh without triangles would meet the ceiling above. That ceiling leaves a tenth of slack:
    // a budget of 3000 allows 3300.
    EXPECT_GT(mesh->triangle_count(), 0u) << id;
    for (const auto& part : mesh->parts)
      if (!part.texture.empty()) {
        // An empty texture name means a plain coloured part. Other names are looked up directly
        // beside the mesh files.
        EXPECT_TRUE(fs::exists(kPack / part.texture)) << id << ": " << part.texture;
      }
  }
}

TEST(ModelPack, EveryModelASceneNamesIsInTheLibraryAndThePack) {
  NEEDS_PACK();
  const auto lib = shipped_library();
  const auto named = models_named_by_scenes();
  ASSERT_FALSE(named.empty()) << "the scenes name their models";
  for (const auto& [model, file] : named) {
    // The manifest and the folder are checked apart, since a model can be listed but not
    // converted, or left in the pack after its entry has gone.
    EXPECT_TRUE(lib.find(model)) << file << " names '" << model
                                 << "', which the library does not list";
    EXPECT_TRUE(fs::exists(kPack / (model + ".mesh")))
        << file << " names '" << model << "', which the pack lacks";
  }
}

TEST(ModelPack, TheCreditsNameEveryConvertedModelAndItsCreator) {
  NEEDS_PACK();
  std::ifstream in("CREDITS.md");
  ASSERT_TRUE(in) << "CREDITS.md at the repository root";
  std::stringstream text;
  text << in.rdbuf();
  const std::string credits = text.str();
  const json index = pack_index();
  ASSERT_FALSE(index.empty());
  for (const auto& [id, m] : index.items()) {
    const std::string entry = m.value("entry", std::string());
    const std::string creator = m.value("creator", std::string());
    // The backticks make the match exact: `lbDesk` is not satisfied by a longer name that merely
    // begins with it.
    EXPECT_NE(credits.find("`" + entry + "`"), std::string::npos)
        << id << ": CREDITS.md does not list `" << entry << "`";
    EXPECT_NE(credits.find(creator), std::string::npos)
        << id << ": CREDITS.md does not credit " << creator;
  }
}

TEST(ModelPack, ThePackStaysSmall) {
  NEEDS_PACK();
  std::uintmax_t bytes = 0;
  // Only files directly in the folder are added up, without descending into subfolders. The limit
  // is 8 << 20, or 8,388,608 bytes.
  for (const auto& e : fs::directory_iterator(kPack))
    if (e.is_regular_file()) bytes += e.file_size();
  EXPECT_LT(bytes, 8u << 20) << "the converted pack is " << bytes << " bytes";
}

}  // namespace
