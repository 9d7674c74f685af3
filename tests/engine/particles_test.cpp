// The particle component: how many particles live while it plays (rate times lifetime, thinned
// by strength, capped), that a stop lets the living ones finish, where they are born and how
// they move, and what a particle looks like over its life.
#include <gtest/gtest.h>

#include "platform/engine/components/animation.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

class ParticlesTest : public cafe_test::EngineTest {
 protected:
  engine::ParticleSystem& emitter(const json& fields, const std::string& name = "Emitter") {
    json all = {{"loop", true}, {"playOnAwake", true}, {"lifetime", 1.0}, {"rate", 100}};
    all.update(fields);
    build(json::array({{{"name", name},
                        {"position", {5, 1, 0}},
                        {"components", {{{"type", "ParticleSystem"}, {"fields", all}}}}}}));
    return *named(name).get_component<engine::ParticleSystem>();
  }
};

TEST_F(ParticlesTest, LiveParticlesSettleAtRateTimesLifetimeThinnedByStrengthAndCapped) {
  struct Case {
    const char* what;
    json fields;
    double low, high;
  };
  // Lifetimes vary by ±25 % about `lifetime`, so the count settles near rate x lifetime.
  const Case cases[] = {
      {"full strength", json::object(), 85, 115},
      {"half strength", {{"strength", 0.5}}, 40, 60},
      {"no strength", {{"strength", 0.0}}, 0, 0},
      {"capped", {{"maxParticles", 30}}, 30, 30},
      {"no rate: a cue without particles", {{"rate", 0}}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& ps = emitter(c.fields, c.what);
    seconds(3.0);
    const double n = static_cast<double>(ps.particles().size());
    EXPECT_GE(n, c.low);
    EXPECT_LE(n, c.high);
    named(c.what).set_active(false);
  }
}

TEST_F(ParticlesTest, AStopLetsTheLivingParticlesFinishAndEmitsNoMore) {
  auto& ps = emitter(json::object());
  seconds(2.0);
  ASSERT_GT(ps.particles().size(), 50u);
  ps.Stop();
  seconds(0.5);
  EXPECT_GT(ps.particles().size(), 0u) << "a stop took the particles in the air away";
  seconds(1.0);  // past the longest life, 1.25 s
  EXPECT_TRUE(ps.particles().empty());
}

TEST_F(ParticlesTest, ParticlesAreBornInTheAreaAroundTheObjectAndMoveAsTold) {
  auto& ps = emitter({{"area", {1, 0, 1}},
                      {"velocity", {0, 1, 0}},
                      {"acceleration", {0, 2, 0}},
                      {"lifetime", 10.0}});
  seconds(0.5);
  ASSERT_FALSE(ps.particles().empty());
  for (const auto& p : ps.particles()) {
    EXPECT_LE(std::abs(p.position.x - 5.0f), 0.5f + 1e-4f);
    EXPECT_LE(std::abs(p.position.z), 0.5f + 1e-4f);
    // Rising at 1 m/s, faster by 2 m/s each second: at most 0.5 + 0.25 m above the object.
    EXPECT_GE(p.position.y, 1.0f);
    EXPECT_LE(p.position.y, 1.0f + 0.75f + 1e-3f);
    EXPECT_NEAR(p.velocity.y, 1.0f + 2.0f * p.age, 1e-3f);
  }
}

TEST_F(ParticlesTest, AParticleGoesFromItsStartLookToItsEndLookOverItsLife) {
  auto& ps = emitter({{"startSize", 0.2},
                      {"endSize", 1.0},
                      {"startColor", {1, 0, 0, 1}},
                      {"endColor", {0, 0, 1, 0}}});
  engine::Particle p;
  p.life = 2.0f;
  struct Case {
    float age, size, red, alpha;
  };
  for (const Case& c : {Case{0.0f, 0.2f, 1.0f, 1.0f}, Case{1.0f, 0.6f, 0.5f, 0.5f},
                        Case{2.0f, 1.0f, 0.0f, 0.0f}, Case{5.0f, 1.0f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.age);
    p.age = c.age;
    EXPECT_NEAR(ps.size_of(p), c.size, 1e-5f);
    EXPECT_NEAR(ps.color_of(p).r, c.red, 1e-5f);
    EXPECT_NEAR(ps.color_of(p).a, c.alpha, 1e-5f);
  }
  ps.strength = 0.0f;  // a dying fire's particles are smaller too
  p.age = 0.0f;
  EXPECT_NEAR(ps.size_of(p), 0.2f * 0.4f, 1e-5f);
}

}  // namespace
