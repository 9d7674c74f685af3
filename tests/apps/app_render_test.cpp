// The window's 3D picture of a small known scene, checked by regions and colours (no golden
// images): a lit red box, the shadow a slab casts under the sun, a lamp that visibly lights the
// wall beside it when it is switched on and less the further from it, glows that roll off
// towards white instead of clipping, particles added to or laid over the picture, the sky
// above, and boxes that share one instanced draw while one behind the camera is not drawn at
// all. Plus the people's walking bob and hit
// reaction, and the procedural textures every scene material names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "apps/cafe/render/procedural_textures.hpp"
#include "apps/cafe/render/render_quality.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "apps/presentation/view/scene_view.hpp"
#include "tests/apps/app_content.hpp"
#include "tests/support/scene_files.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

json lit_room() {
  return json::parse(R"({
  "name": "MainMenu",
  "skybox": "Sky",
  "materials": [{"id": "Sky", "color": [0.4, 0.6, 0.95, 1]},
                {"id": "Red", "color": [0.85, 0.1, 0.1, 1]},
                {"id": "Grey", "color": [0.6, 0.6, 0.6, 1]},
                {"id": "White", "color": [0.9, 0.9, 0.9, 1]},
                {"id": "Glow1", "color": [0.9, 0.9, 0.9, 1], "floats": {"_Emission": 1}},
                {"id": "Glow3", "color": [0.9, 0.9, 0.9, 1], "floats": {"_Emission": 3}}],
  "objects": [
    {"id": "Main Camera", "name": "Main Camera", "position": [0, 2, -6], "euler": [12, 0, 0],
     "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
    {"name": "Sun", "euler": [90, 0, 0], "components": [{"type": "Light", "fields": {"intensity": 1.0}}]},
    {"name": "Floor", "position": [0, -0.1, 0],
     "components": [{"type": "MeshRenderer", "fields": {"size": [20, 0.2, 20], "material": "Grey"}}]},
    {"name": "Box", "position": [0, 0.5, 0],
     "components": [{"type": "MeshRenderer", "fields": {"size": [1, 1, 1], "material": "Red"}}]},
    {"name": "Slab", "position": [-2.5, 2.6, 0],
     "components": [{"type": "MeshRenderer", "fields": {"size": [1.6, 0.1, 1.6], "material": "White"}}]},
    {"name": "Wall", "position": [0, 2, 4],
     "components": [{"type": "MeshRenderer", "fields": {"size": [12, 4, 0.2], "material": "White"}}]},
    {"name": "Behind", "position": [0, 1, -12],
     "components": [{"type": "MeshRenderer", "fields": {"size": [1, 1, 1], "material": "Red"}}]},
    {"name": "Lamp", "active": false, "position": [2.5, 1.2, 3.2],
     "components": [{"type": "Light", "fields": {"type": "Point", "range": 2.5, "color": [1, 0.7, 0.3], "intensity": 2}}]},
    {"name": "Glows", "active": false, "children": [
      {"name": "Glow Once", "position": [-1.5, 2.8, 3.7],
       "components": [{"type": "MeshRenderer", "fields": {"size": [0.6, 0.6, 0.2], "material": "Glow1"}}]},
      {"name": "Glow Thrice", "position": [-0.5, 2.8, 3.7],
       "components": [{"type": "MeshRenderer", "fields": {"size": [0.6, 0.6, 0.2], "material": "Glow3"}}]}]},
    {"name": "Sparks", "active": false, "position": [-2.5, 4.5, 3.0],
     "components": [{"type": "ParticleSystem", "fields": {"loop": true, "playOnAwake": true,
       "rate": 60, "lifetime": 2, "velocity": [0, 0, 0], "startSize": 0.8, "endSize": 0.8,
       "startColor": [1, 0.5, 0.1, 1], "endColor": [1, 0.5, 0.1, 1], "blend": "Additive"}}]},
    {"name": "Soot", "active": false, "position": [-2.5, 4.5, 3.0],
     "components": [{"type": "ParticleSystem", "fields": {"loop": true, "playOnAwake": true,
       "rate": 60, "lifetime": 2, "velocity": [0, 0, 0], "startSize": 0.8, "endSize": 0.8,
       "startColor": [0.05, 0.05, 0.05, 0.9], "endColor": [0.05, 0.05, 0.05, 0.9]}}]}
  ]})");
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = std::make_unique<cafe_test::AppContent>(lit_room());
    frontend_ = std::make_unique<cafe_app::Frontend>(content_->options());
    frontend_->session().handle({{"cmd", "frames"}, {"n", 2}});
  }
  void TearDown() override { frontend_.reset(); }

  // Where a world point lands in the window's pixels.
  glm::ivec2 pixel_of(glm::vec3 world) {
    const glm::ivec2 px = frontend_->pixels();
    const auto view =
        cafe_app::build_scene_view(frontend_->engine(), static_cast<float>(px.x) / px.y);
    const glm::vec4 clip = view.projection * view.view * glm::vec4(world, 1.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {static_cast<int>((ndc.x + 1) * 0.5f * px.x),
            static_cast<int>((1 - ndc.y) * 0.5f * px.y)};
  }
  // The mean brightness (0-255) of a 5x5 patch around a world point.
  float brightness(const cafe_app::Picture& p, glm::vec3 world) {
    const glm::ivec2 c = pixel_of(world);
    float sum = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        auto v = p.at(c.x + dx, c.y + dy);
        sum += (v.r + v.g + v.b) / 3.0f;
      }
    return sum / 25.0f;
  }

  std::unique_ptr<cafe_test::AppContent> content_;
  std::unique_ptr<cafe_app::Frontend> frontend_;
};

TEST_F(RenderTest, TheBoxIsRedTheSkyBlueAndTheSlabsShadowDark) {
  const cafe_app::Picture p = frontend_->render();
  const glm::ivec2 box = pixel_of({0, 0.5f, -0.5f});
  const auto red = p.at(box.x, box.y);
  EXPECT_GT(red.r, 110);
  EXPECT_GT(red.r, red.g + 60);
  EXPECT_GT(red.r, red.b + 60);
  const auto sky = p.at(p.width / 2, 3);
  EXPECT_GT(sky.b, sky.r + 20) << "the sky at the top of the picture";
  const float shadow = brightness(p, {-2.5f, 0.0f, 0.0f});
  const float sunlit = brightness(p, {2.5f, 0.0f, 0.0f});
  EXPECT_GT(sunlit, shadow + 35) << "sunlit floor " << sunlit << ", under the slab " << shadow;
}

// Each quality tier draws the same picture over the whole window (a scene drawn at a lower
// render scale is scaled up, not left in a corner); the slab's shadow is there only with shadows.
TEST_F(RenderTest, EveryQualityTierDrawsTheWholePictureAndShadowsOnlyWhereItHasThem) {
  using cafe_app::QualityTier;
  for (const QualityTier tier : {QualityTier::High, QualityTier::Medium, QualityTier::Low}) {
    SCOPED_TRACE(std::string(cafe_app::to_string(tier)));
    const cafe_app::RenderQuality q = cafe_app::quality_of(tier);
    frontend_->renderer().scene_renderer().set_quality(q);
    const cafe_app::Picture p = frontend_->render();
    for (const glm::vec3 corner : {glm::vec3(0, 0.5f, -0.5f), glm::vec3(3.5f, 0.0f, -2.0f)}) {
      const glm::ivec2 at = pixel_of(corner);
      const auto c = p.at(at.x, at.y);
      if (corner.y > 0)
        EXPECT_GT(c.r, c.g + 60) << "the red box in the middle";
      else
        EXPECT_GT(c.r + c.g + c.b, 150) << "the floor near the bottom right";
    }
    const auto sky = p.at(p.width - 3, 3);
    EXPECT_GT(sky.b, sky.r + 20) << "the sky at the top right";
    const float shadow = brightness(p, {-2.5f, 0.0f, 0.0f});
    const float sunlit = brightness(p, {2.5f, 0.0f, 0.0f});
    if (q.shadows)
      EXPECT_GT(sunlit, shadow + 35) << "sunlit " << sunlit << ", under the slab " << shadow;
    else
      EXPECT_NEAR(sunlit, shadow, 12) << "a shadow drawn without shadows";
  }
}

TEST(QualityGovernor, StepsDownWhileFramesRunLongAndHoldsAFixedTier) {
  using cafe_app::QualityGovernor;
  using cafe_app::QualityTier;
  const double budget = QualityGovernor::kBudgetSeconds;
  const struct {
    const char* name;
    std::vector<double> frames;  // each played kWindowFrames times in a row
    QualityTier expected;
  } cases[] = {
      {"frames within the budget keep the highest tier", {budget * 0.9}, QualityTier::High},
      {"a little over the budget steps down once", {budget * 1.5}, QualityTier::Medium},
      {"over twice the budget steps down twice", {budget * 2.5}, QualityTier::Low},
      {"long again at the middle tier steps down again",
       {budget * 1.5, budget * 1.5},
       QualityTier::Low},
      {"gaps of a hidden tab count for nothing", {1.5}, QualityTier::High},
      {"fast again after a step does not step back up",
       {budget * 1.5, budget * 0.2},
       QualityTier::Medium},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QualityGovernor g;
    for (double seconds : c.frames)
      for (int i = 0; i < QualityGovernor::kWindowFrames; ++i) g.frame(seconds);
    EXPECT_EQ(g.tier(), c.expected);
  }
  // A slow device is judged within seconds, not after a window of its slow frames.
  QualityGovernor slow;
  for (int i = 0; i < QualityGovernor::kFewestFrames; ++i) slow.frame(0.45);
  EXPECT_EQ(slow.tier(), QualityTier::Low);
  // A few long frames among many quick ones (a scene loading) are no reason to step down.
  QualityGovernor hitches;
  for (int i = 0; i < QualityGovernor::kWindowFrames; ++i) hitches.frame(i % 5 ? 0.01 : 0.2);
  EXPECT_EQ(hitches.tier(), QualityTier::High);
  // The player's fixed tier holds whatever the frames take; unfixed, frames pick again.
  QualityGovernor fixed;
  fixed.fix(QualityTier::High);
  for (int i = 0; i < 3 * QualityGovernor::kWindowFrames; ++i) fixed.frame(budget * 3);
  EXPECT_EQ(fixed.tier(), QualityTier::High);
  fixed.fix(std::nullopt);
  for (int i = 0; i < QualityGovernor::kWindowFrames; ++i) fixed.frame(budget * 3);
  EXPECT_EQ(fixed.tier(), QualityTier::Low);
  EXPECT_EQ(cafe_app::quality_tier_named("medium"), QualityTier::Medium);
  EXPECT_EQ(cafe_app::quality_tier_named("ultra"), std::nullopt);
}

TEST_F(RenderTest, ALampSwitchedOnLightsTheWallBesideIt) {
  const cafe_app::Picture off = frontend_->render();
  cafe_test::object_named(frontend_->engine(), "Lamp").set_active(true);
  const cafe_app::Picture on = frontend_->render();
  const glm::vec3 near_lamp(2.5f, 1.2f, 3.89f), far_away(-4.5f, 3.0f, 3.89f);
  EXPECT_GT(brightness(on, near_lamp), brightness(off, near_lamp) + 25);
  EXPECT_NEAR(brightness(on, far_away), brightness(off, far_away), 4.0f)
      << "beyond its range the lamp lights nothing";
  const auto warm = on.at(pixel_of(near_lamp).x, pixel_of(near_lamp).y);
  EXPECT_GT(warm.r, warm.b + 20) << "the lamp's light is warm";
  // Along the wall away from the lamp its light falls off, to nothing at its range (2.5 m from
  // the lamp, 2.45 m along the wall from the point nearest it).
  float last = 1e9f;
  for (float along : {0.0f, 0.8f, 1.6f}) {
    SCOPED_TRACE(along);
    const glm::vec3 at = near_lamp - glm::vec3(along, 0.0f, 0.0f);
    const float gain = brightness(on, at) - brightness(off, at);
    EXPECT_LT(gain, last - 4.0f) << "the light does not fall off with distance";
    EXPECT_GT(gain, 0.0f);
    last = gain;
  }
  const glm::vec3 beyond = near_lamp - glm::vec3(2.6f, 0.0f, 0.0f);
  EXPECT_NEAR(brightness(on, beyond), brightness(off, beyond), 3.0f);
}

// Glowing surfaces three times brighter than white still show brighter than one as bright as
// white, and neither is clipped flat: the filmic curve rolls highlights off towards white.
TEST_F(RenderTest, BrightGlowsRollOffTowardsWhiteInsteadOfClipping) {
  cafe_test::object_named(frontend_->engine(), "Glows").set_active(true);
  const cafe_app::Picture p = frontend_->render();
  const float once = brightness(p, {-1.5f, 2.8f, 3.59f});
  const float thrice = brightness(p, {-0.5f, 2.8f, 3.59f});
  EXPECT_LT(once, 250.0f) << "a glow as bright as white is clipped";
  EXPECT_GT(thrice, once + 4.0f) << "brighter glows are clipped to the same white";
}

// Particles are drawn: additive sparks seen against the sky add their orange to it, dark smoke
// laid over it darkens it.
TEST_F(RenderTest, ParticlesAreAddedToOrLaidOverThePicture) {
  const glm::vec3 at(-2.5f, 4.5f, 3.0f);
  const cafe_app::Picture before = frontend_->render();
  const auto base = before.at(pixel_of(at).x, pixel_of(at).y);
  struct Case {
    const char* emitter;
    bool brightens;
  };
  for (const Case& c : {Case{"Sparks", true}, Case{"Soot", false}}) {
    SCOPED_TRACE(c.emitter);
    auto& emitter = cafe_test::object_named(frontend_->engine(), c.emitter);
    emitter.set_active(true);
    frontend_->session().handle({{"cmd", "frames"}, {"n", 20}});
    const cafe_app::Picture p = frontend_->render();
    const auto px = p.at(pixel_of(at).x, pixel_of(at).y);
    if (c.brightens) {
      EXPECT_GT(px.r, base.r + 40) << "the sparks' orange is not added to the sky";
      EXPECT_GE(px.b + 8, base.b) << "added light darkened the sky";
    } else {
      EXPECT_LT(brightness(p, at), brightness(before, at) - 60);
    }
    emitter.set_active(false);
  }
}

TEST_F(RenderTest, BoxesShareOneInstancedDrawAndWhatIsBehindTheEyeIsNotDrawn) {
  frontend_->render();
  const auto& stats = frontend_->renderer().scene_stats();
  EXPECT_EQ(stats.draw_calls, 1) << "five boxes of one mesh without textures";
  EXPECT_EQ(stats.culled, 1) << "the box behind the camera";
  EXPECT_EQ(stats.triangles, 4 * 12) << "the four boxes in view, twelve triangles each";
}

// Every texture a shipped material names is one the window makes.
TEST(ProceduralTextures, EveryTextureTheScenesNameIsMade) {
  std::vector<std::pair<std::string, std::string>> named;
  cafe_test::for_each_scene_object(
      cafe_test::AppContent::shipped() / "scenes", [&](const json& j, const std::string& file) {
        if (j.contains("id") && j.contains("texture") && j["texture"].is_string())
          named.emplace_back(j["texture"], file);
      });
  ASSERT_FALSE(named.empty());
  for (const auto& [texture, file] : named)
    EXPECT_EQ(cafe_app::procedural_texture(texture).size(),
              static_cast<std::size_t>(cafe_app::kProceduralTextureSize *
                                       cafe_app::kProceduralTextureSize * 4))
        << file << " names texture '" << texture << "'";
  EXPECT_TRUE(cafe_app::procedural_texture("no such texture").empty());
}

}  // namespace
