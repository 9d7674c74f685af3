// The renderer's front end on a small known scene, without a window: which objects land in which
// pass, in which order, which draws share one instanced draw, and which objects cast the sun's
// shadow (those in the sun's volume whose shadow can reach the view, seen or not).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "apps/presentation/view/draw_lists.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/models/model_library.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

// Meshes as a back end would have them: the four primitives and one model, "desk", of two parts
// with their own textures.
class FakeMeshes : public cafe_app::MeshSource {
 public:
  FakeMeshes() {
    for (auto kind :
         {cafe_app::MeshKind::Box, cafe_app::MeshKind::Sphere, cafe_app::MeshKind::Cylinder,
          cafe_app::MeshKind::Plane, cafe_app::MeshKind::Beacon, cafe_app::MeshKind::Blob})
      primitives_[kind] = {
          static_cast<std::uint32_t>(kind) + 1, {{1, 0, 36}}, {}, {}, 0.87f, false};
    desk_ = {10,
             {{7, 0, 36}, {8, 36, 60}},
             {{"top", 7, 0, 36}, {"legs", 8, 36, 60}},
             glm::vec3(0.0f),
             1.0f,
             false};
  }
  const cafe_app::MeshShape& primitive(cafe_app::MeshKind kind) override {
    return primitives_.at(kind);
  }
  const cafe_app::MeshShape* model(const std::string& id) override {
    return id == "desk" ? &desk_ : nullptr;
  }
  std::uint32_t texture(const std::string& name) override {
    if (name.empty()) return 1;
    return textures_.try_emplace(name, 100 + static_cast<std::uint32_t>(textures_.size()))
        .first->second;
  }

 private:
  std::map<cafe_app::MeshKind, cafe_app::MeshShape> primitives_;
  cafe_app::MeshShape desk_;
  std::map<std::string, std::uint32_t> textures_;
};

// The camera stands at (0, 1.5, -5) looking down +z under a sun shining straight down.
json small_scene() {
  auto box = [](const char* name, glm::vec3 at, const char* material) {
    return json{{"name", name},
                {"position", {at.x, at.y, at.z}},
                {"components", {{{"type", "MeshRenderer"}, {"fields", {{"material", material}}}}}}};
  };
  json objects = json::array();
  objects.push_back({{"name", "Camera"},
                     {"position", {0, 1.5, -5}},
                     {"components", {{{"type", "Camera"}, {"fields", {{"fieldOfView", 60}}}}}}});
  objects.push_back({{"name", "Sun"},
                     {"euler", {90, 0, 0}},
                     {"components", {{{"type", "Light"}, {"fields", {{"intensity", 1.0}}}}}}});
  objects.push_back(box("Far", {0, 0.5, 8}, "Red"));
  objects.push_back(box("Near", {0, 0.5, 0}, "Red"));
  objects.push_back(box("Floor", {0, -0.1, 0}, "Tiles"));
  objects.back()["components"][0]["fields"]["size"] = {20, 0.2, 20};
  objects.push_back(box("GlassNear", {0, 1, 2}, "Glass"));
  objects.push_back(box("GlassFar", {0, 1, 6}, "Glass"));
  objects.push_back(box("Overhead", {0, 9, 2}, "Red"));    // above the view; its shadow is in it
  objects.push_back(box("Behind", {0, 0.5, -10}, "Red"));  // behind the eye, shadow too
  objects.push_back(box("Aside", {40, 0.5, 0}, "Red"));    // outside the view and the sun's box
  objects.push_back(
      {{"name", "Desk"},
       {"position", {2, 0.5, 1}},
       {"components",
        {{{"type", "MeshRenderer"},
          {"fields",
           {{"model", "desk"}, {"overrides", {{{"part", "top"}, {"material", "Paint"}}}}}}}}}});
  return objects;
}

class DrawListsTest : public cafe_test::EngineTest {
 protected:
  void SetUp() override {
    if (engine::model_library().empty()) engine::model_library().load("content/models/models.json");
  }
  cafe_app::DrawLists lists_for(const json& objects) {
    const json document = {
        {"materials",
         {{{"id", "Red"}, {"color", {0.8, 0.1, 0.1, 1}}},
          {{"id", "Tiles"}, {"color", {0.7, 0.7, 0.7, 1}}, {"texture", "tiles"}},
          {{"id", "Glass"}, {"color", {0.6, 0.8, 1.0, 0.4}}},
          {{"id", "Paint"}, {"color", {0.1, 0.2, 0.9, 1}}, {"floats", {{"_Gloss", 0.6}}}}}},
        {"objects", objects}};
    engine().begin_build();
    const auto problems = engine::build_scene_document(engine(), document, "test.json");
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    engine().end_build();
    const auto view = cafe_app::build_scene_view(engine(), 16.0f / 9.0f);
    return cafe_app::build_draw_lists(view, meshes_, glm::vec2(1280, 720), glm::vec2(0.0f));
  }
  static std::vector<std::string> names(const std::vector<cafe_app::DrawItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
      for (const auto* o : item.objects) out.push_back(o ? o->name() : "?");
    return out;
  }
  FakeMeshes meshes_;
};

TEST_F(DrawListsTest, EachObjectLandsInItsPassInDrawingOrder) {
  const auto lists = lists_for(small_scene());
  using Names = std::vector<std::string>;
  // Opaque: nearest first, the two red boxes in one instanced draw, the tiled floor in its own.
  ASSERT_EQ(lists.opaque.size(), 2u);
  EXPECT_EQ(names({lists.opaque[0]}), (Names{"Near", "Far"}));
  EXPECT_EQ(lists.opaque[0].texture, 1u);
  EXPECT_EQ(names({lists.opaque[1]}), (Names{"Floor"}));
  EXPECT_EQ(lists.opaque[1].texture, meshes_.texture("tiles"));
  // The repainted desk: one draw per part, the painted top with the paint's colour and gloss and
  // the mesh's own colours ignored, the legs as the model has them.
  ASSERT_EQ(lists.repainted.size(), 2u);
  EXPECT_EQ(names(lists.repainted), (Names{"Desk", "Desk"}));
  EXPECT_EQ(lists.repainted[0].first, 0u);
  EXPECT_NEAR(lists.repainted[0].instances[0].color.b, 0.9f, 1e-5f);
  EXPECT_NEAR(lists.repainted[0].instances[0].extra.w, 0.6f, 1e-5f);
  EXPECT_EQ(lists.repainted[0].instances[0].extra.z, 1.0f);
  EXPECT_EQ(lists.repainted[1].texture, 8u);
  EXPECT_EQ(lists.repainted[1].instances[0].extra.z, 0.0f);
  // See-through: farthest first, one by one.
  EXPECT_EQ(names(lists.blended), (Names{"GlassFar", "GlassNear"}));
  // The desk stands on the floor (its catalog entry says so): a soft shadow lies under it, on
  // the floor at its base, wider than its footprint.
  ASSERT_EQ(names(lists.ground_shadows), (Names{"Desk"}));
  const engine::ModelEntry* desk = engine::model_library().find("desk");
  ASSERT_NE(desk, nullptr);
  ASSERT_TRUE(desk->blob_shadow);
  const glm::mat4& blob = lists.ground_shadows[0].instances[0].model;
  EXPECT_NEAR(blob[3].y, 0.5f - desk->size.y * 0.5f, 0.02f);
  EXPECT_NEAR(blob[3].x, 2.0f, 1e-4f);
  EXPECT_GT(glm::length(glm::vec3(blob[0])), desk->size.x);
  // Outside the view: the box overhead, the one behind the eye and the one far aside.
  EXPECT_EQ(lists.culled, 3);
}

TEST_F(DrawListsTest, ShadowCastersAreTheOpaqueObjectsWhoseShadowCanReachTheView) {
  const auto lists = lists_for(small_scene());
  std::vector<std::string> casters = names(lists.shadow_casters);
  std::sort(casters.begin(), casters.end());
  // Overhead is not seen but shadows the floor in view; Behind's shadow falls behind the eye;
  // Aside is outside the sun's volume; the glass lets the sun through.
  EXPECT_EQ(casters, (std::vector<std::string>{"Desk", "Far", "Floor", "Near", "Overhead"}));
  // A caster is drawn whole, in one draw per mesh whatever its textures.
  for (const auto& item : lists.shadow_casters) {
    EXPECT_EQ(item.first, 0u);
    EXPECT_EQ(item.count, item.mesh->runs.back().first + item.mesh->runs.back().count);
  }
  EXPECT_EQ(lists.shadow_casters.size(), 2u);  // the box mesh and the desk
}

TEST_F(DrawListsTest, WithoutASunNothingCastsAndTheNearestLightsInReachOfTheViewAreKept) {
  json objects = small_scene();
  objects[1]["active"] = false;  // the sun
  // Ten lamps ahead of the eye, each 2 m further than the last; the two farthest are left out.
  for (int i = 0; i < 10; ++i)
    objects.push_back({{"name", "Lamp" + std::to_string(i)},
                       {"position", {0.5, 2, 2.0 * i}},
                       {"components",
                        {{{"type", "Light"},
                          {"fields", {{"type", "Point"}, {"range", 1.0}, {"intensity", 1.0}}}}}}});
  // One more close behind the eye, out of reach of the view: it lights nothing seen.
  objects.push_back({{"name", "Lamp Behind"},
                     {"position", {0, 2, -8}},
                     {"components",
                      {{{"type", "Light"},
                        {"fields", {{"type", "Point"}, {"range", 1.0}, {"intensity", 1.0}}}}}}});
  const auto lists = lists_for(objects);
  EXPECT_FALSE(lists.lighting.has_sun);
  EXPECT_TRUE(lists.shadow_casters.empty());
  ASSERT_EQ(lists.lighting.light_position.size(), static_cast<std::size_t>(cafe_app::kMaxLights));
  for (std::size_t i = 0; i < lists.lighting.light_position.size(); ++i)
    EXPECT_FLOAT_EQ(lists.lighting.light_position[i].z, 2.0f * static_cast<float>(i));
}

}  // namespace
