// Scenes name their models: a renderer's model must be one of the model library, a box
// collider without a size of its own takes the model's, and a material's texture and tiling are
// read from the scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/components/physics.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/models/model_library.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

// Small scenes are written as inline JSON, sent through build_scene_document, and judged either by
// the problems it returns or by the components found on the named objects afterwards. The
// constructor fills the shared model library if it is empty, and build() wraps the load in a begin
// and an end or abort. A test that goes on to look at objects first asserts that there were no
// problems, because an aborted build leaves nothing to rely on.
class SceneModelsTest : public cafe_test::EngineTest {
 protected:
  SceneModelsTest() {
    // The shipped library (the tests run from the source folder); a scene loaded earlier in
    // this program may have read it already.
    if (engine::model_library().empty()) {
      // The path is relative, so it depends on the working directory. A failed load is only
      // recorded here and the test body still runs, so later model lookups may fail as a
      // consequence.
      auto problems = engine::model_library().load("content/models/models.json");
      EXPECT_TRUE(problems.empty());
    }
  }
  std::vector<std::string> build(const json& objects, const json& materials = json::array()) {
    engine().begin_build();
    auto problems = engine::build_scene_document(
        engine(), {{"objects", objects}, {"materials", materials}}, "art.json");
    // Every begin_build is closed on one of two ways, and the problems are returned in both, so
    // the same helper serves good and bad scenes.
    if (problems.empty())
      engine().end_build();
    else
      engine().abort_build();
    return problems;
  }
};

TEST_F(SceneModelsTest, ABoxColliderWithoutASizeTakesItsModels) {
  // The collider is listed before the renderer in "Fitted", so the size has to be found even
  // though the model comes later in the component list.
  const json objects = json::parse(R"([
    {"name": "Fitted", "components": [{"type": "BoxCollider"},
                                      {"type": "MeshRenderer", "fields": {"model": "desk"}}]},
    {"name": "Given", "components": [{"type": "BoxCollider", "fields": {"size": [1.1, 0.75, 0.7]}},
                                     {"type": "MeshRenderer", "fields": {"model": "desk"}}]},
    {"name": "Plain", "components": [{"type": "BoxCollider"},
                                     {"type": "MeshRenderer", "fields": {"mesh": "box", "size": [3, 3, 3]}}]}])");
  ASSERT_EQ(build(objects), std::vector<std::string>{});
  // The assert above guards this dereference: had "desk" been unknown, the build would have
  // reported it. Reading the size from the library keeps the test valid when the model's bounds
  // change.
  const glm::vec3 desk = engine::model_library().find("desk")->size;
  EXPECT_EQ(cafe_test::object_named(engine(), "Fitted").get_component<engine::BoxCollider>()->size,
            desk);
  EXPECT_EQ(cafe_test::object_named(engine(), "Given").get_component<engine::BoxCollider>()->size,
            glm::vec3(1.1f, 0.75f, 0.7f))
      << "a size the scene gives is better than the model's bounds";
  // The primitive's own size is 3 on each axis, so a collider that wrongly followed it would read
  // 3 and not the default 1.
  EXPECT_EQ(cafe_test::object_named(engine(), "Plain").get_component<engine::BoxCollider>()->size,
            glm::vec3(1.0f))
      << "a primitive does not resize its collider";
}

TEST_F(SceneModelsTest, AnUnknownModelIsReportedWithItsObject) {
  const auto problems = build(json::parse(R"([
    {"name": "Ghost", "components": [{"type": "MeshRenderer", "fields": {"model": "spaceship"}}]}])"));
  // The count is asserted, not just expected, because problems[0] is indexed next.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("object 'Ghost' MeshRenderer.model"), std::string::npos)
      << problems[0];
  EXPECT_NE(problems[0].find("unknown model 'spaceship'"), std::string::npos) << problems[0];
}

TEST_F(SceneModelsTest, OverridesPlacementAndTexturesAreReadFromTheScene) {
  const json materials = json::parse(R"([
    {"id": "Red", "color": [1, 0, 0, 1]},
    {"id": "Floor", "color": [1, 1, 1, 1], "texture": "tiles", "tiling": 0.5}])");
  const json objects = json::parse(R"([
    {"name": "Door", "components": [{"type": "MeshRenderer", "fields": {"model": "door",
       "offset": [0, -0.05, 0], "euler": [0, 90, 0], "overrides": [{"part": "white-door", "material": "Red"}]}}]},
    {"name": "Ground", "components": [{"type": "MeshRenderer", "fields": {"material": "Floor"}}]}])");
  ASSERT_EQ(build(objects, materials), std::vector<std::string>{});
  auto* door = cafe_test::object_named(engine(), "Door").get_component<engine::MeshRenderer>();
  ASSERT_EQ(door->overrides.size(), 1u);
  EXPECT_EQ(door->overrides[0].part, "white-door");
  // An override names its material by id; the reference must have been resolved before its name
  // can be read below.
  ASSERT_TRUE(door->overrides[0].material);
  EXPECT_EQ(door->overrides[0].material->name, "Red");
  EXPECT_EQ(door->offset, glm::vec3(0, -0.05f, 0));
  // The angles are compared as the degrees written in the scene, so loading must not convert them.
  EXPECT_EQ(door->euler, glm::vec3(0, 90, 0));
  auto* ground = cafe_test::object_named(engine(), "Ground").get_component<engine::MeshRenderer>();
  EXPECT_EQ(ground->material->texture, "tiles");
  EXPECT_FLOAT_EQ(ground->material->tiling, 0.5f);
}

TEST_F(SceneModelsTest, ABadTextureOrTilingIsReported) {
  // Each material has one fault and the object list is empty, so three problems in document order
  // show that loading goes on past the first bad entry. Zero is the boundary case for tiling: it
  // is a number, yet still refused.
  const auto problems = build(json::array(), json::parse(R"([
    {"id": "A", "texture": 3}, {"id": "B", "tiling": 0}, {"id": "C", "tiling": "big"}])"));
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("material 'A'"), std::string::npos);
  EXPECT_NE(problems[1].find("\"tiling\" must be a number above 0"), std::string::npos);
  EXPECT_NE(problems[2].find("material 'C'"), std::string::npos);
}

}  // namespace
