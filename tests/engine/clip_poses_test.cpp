// Where clips put the objects they move: absolute clips at their keys, relative clips at their
// keys composed with the pose the object was placed in, so a swing never drifts however often it
// is played, cut short or copied; and the scene checks that refuse clips that cannot play.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine/components/animation.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using nlohmann::json;

// The swing of the cafe's doors: a quarter turn about the leaf's left edge, 0.6 m from its
// middle, through a key half-way.
json swing_keys(bool opening) {
  json keys = {{{"time", 0.0}, {"position", {0, 0, 0}}, {"euler", {0, 0, 0}}},
               {{"time", 0.5}, {"position", {-0.176, 0, 0.424}}, {"euler", {0, -45, 0}}},
               {{"time", 1.0}, {"position", {-0.6, 0, 0.6}}, {"euler", {0, -90, 0}}}};
  if (!opening) {
    std::reverse(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i]["time"] = 0.5 * i;
  }
  return keys;
}

json clip(const std::string& name, json poses, bool relative, const std::string& child = "") {
  json c = {{"name", name}, {"length", 1.0}, {"poses", std::move(poses)}, {"relative", relative}};
  if (!child.empty()) c["poseChild"] = child;
  return c;
}

// A door leaf placed at `position`, turned by `euler`, whose clips "Open" and "Close" swing it
// (or its child "Leaf", when `child` is set).
json door(glm::vec3 position, glm::vec3 euler, bool relative, const std::string& child = "") {
  json o = {{"name", "Door"},
            {"position", {position.x, position.y, position.z}},
            {"euler", {euler.x, euler.y, euler.z}},
            {"components",
             {{{"type", "Animation"},
               {"fields",
                {{"playAutomatically", false},
                 {"clips",
                  {clip("Open", swing_keys(true), relative, child),
                   clip("Close", swing_keys(false), relative, child)}}}}}}}};
  if (!child.empty())
    o["children"] = {{{"name", child}, {"position", {0.3, 0, 0}}, {"euler", {0, 30, 0}}}};
  return o;
}

glm::vec3 turned(glm::vec3 euler, glm::vec3 v) {
  return engine::quat_from_euler_degrees(euler) * v;
}

struct Play {
  const char* clip;
  double seconds;  // how long it plays before the next one starts
};

struct Case {
  const char* what;
  glm::vec3 position, euler;  // where the door is placed
  bool relative;
  std::vector<Play> plays;
  glm::vec3 expect_position, expect_euler;  // its local pose at the end
  const char* child = "";                   // the clips move this child instead
};

const glm::vec3 kTurnedRest{1.5f, 1.1f, 13.6f};
const glm::vec3 kTurn{0, 90, 0};

const Case kCases[] = {
    {"unturned rest, opened",
     {0, 1.1f, -4.5f},
     {0, 0, 0},
     true,
     {{"Open", 1.2}},
     {-0.6f, 1.1f, -3.9f},
     {0, -90, 0}},
    {"turned and moved rest, opened",
     kTurnedRest,
     kTurn,
     true,
     {{"Open", 1.2}},
     {2.1f, 1.1f, 14.2f},
     {0, 0, 0}},
    {"turned rest, half-way key",
     kTurnedRest,
     kTurn,
     true,
     {{"Open", 0.5}},
     kTurnedRest + turned(kTurn, {-0.176f, 0, 0.424f}),
     {0, 45, 0}},
    {"turned rest, opened then closed",
     kTurnedRest,
     kTurn,
     true,
     {{"Open", 1.2}, {"Close", 1.2}},
     kTurnedRest,
     kTurn},
    {"turned rest, open cut short then closed",
     kTurnedRest,
     kTurn,
     true,
     {{"Open", 0.4}, {"Close", 1.2}},
     kTurnedRest,
     kTurn},
    {"turned rest, close cut short then opened",
     kTurnedRest,
     kTurn,
     true,
     {{"Open", 1.2}, {"Close", 0.3}, {"Open", 1.2}},
     {2.1f, 1.1f, 14.2f},
     {0, 0, 0}},
    {"turned rest, many cut-short swings then closed",
     kTurnedRest,
     kTurn,
     true,
     {{"Open", 0.3},
      {"Close", 0.2},
      {"Open", 0.7},
      {"Close", 0.1},
      {"Open", 0.45},
      {"Close", 0.6},
      {"Open", 0.9},
      {"Close", 1.2}},
     kTurnedRest,
     kTurn},
    {"a child posed relative to its own rest",
     kTurnedRest,
     kTurn,
     true,
     {{"Open", 1.2}},
     glm::vec3(0.3f, 0, 0) + turned({0, 30, 0}, {-0.6f, 0, 0.6f}),
     {0, -60, 0},
     "Leaf"},
    {"absolute clip: the keys themselves, wherever the door was placed",
     kTurnedRest,
     kTurn,
     false,
     {{"Open", 1.2}},
     {-0.6f, 0, 0.6f},
     {0, -90, 0}},
    {"absolute clip cut short and closed: its last key",
     kTurnedRest,
     kTurn,
     false,
     {{"Open", 0.4}, {"Close", 1.2}},
     {0, 0, 0},
     {0, 0, 0}},
};

class ClipPosesTest : public cafe_test::EngineTest {
 protected:
  void play(engine::SceneObject& door, const std::vector<Play>& plays) {
    auto* animation = door.get_component<engine::Animation>();
    for (const Play& p : plays) {
      ASSERT_TRUE(animation->Play(p.clip));
      seconds(p.seconds);
    }
  }
  static void expect_pose(const engine::Transform& t, glm::vec3 position, glm::vec3 euler) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t.local_position()[i], position[i], 1e-4) << i;
    // Compared by where the rotation takes two axes, so equal turns written differently agree.
    const glm::quat want = engine::quat_from_euler_degrees(euler);
    for (glm::vec3 axis : {glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)}) {
      const glm::vec3 got = t.local_rotation() * axis, expected = want * axis;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 1e-4) << i;
    }
  }
};

TEST_F(ClipPosesTest, ClipsEndWhereTheirKeysSayFromWhereTheObjectWasPlaced) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    engine_.reset();  // a fresh engine for each case
    engine_ = std::make_unique<engine::Engine>();
    build(json::array({door(c.position, c.euler, c.relative, c.child)}));
    engine::SceneObject& d = named("Door");
    play(d, c.plays);
    const engine::SceneObject& posed = *c.child ? named(c.child) : d;
    expect_pose(posed.transform(), c.expect_position, c.expect_euler);
  }
}

TEST_F(ClipPosesTest, ARelativeSwingClosesExactlyOntoItsRest) {
  build(json::array({door(kTurnedRest, kTurn, true)}));
  engine::SceneObject& d = named("Door");
  const glm::vec3 rest = d.transform().local_position();
  const glm::quat rest_turn = d.transform().local_rotation();
  for (int round = 0; round < 20; ++round)
    play(d, {{"Open", 0.05 * (round % 7) + 0.1}, {"Close", 1.2}});
  EXPECT_EQ(d.transform().local_position(), rest) << "no drift, not even in the last digit";
  EXPECT_NEAR(glm::abs(glm::dot(d.transform().local_rotation(), rest_turn)), 1.0f, 1e-6f);
}

TEST_F(ClipPosesTest, ACopyOfADoorSwingsFromWhereTheCopyWasPlaced) {
  build(json::array({door(kTurnedRest, kTurn, true)}));
  engine::SceneObject& original = named("Door");
  play(original, {{"Open", 0.4}});  // the original is half open when it is copied
  const glm::vec3 place{5, 0, 5};
  const glm::quat turn = engine::quat_from_euler_degrees({0, 180, 0});
  engine::SceneObject& copy = engine().instantiate(original, place, turn);
  play(copy, {{"Open", 1.2}});
  expect_pose(copy.transform(), place + turn * glm::vec3(-0.6f, 0, 0.6f), {0, 90, 0});
}

class ClipChecksTest : public cafe_test::EngineTest {};

TEST_F(ClipChecksTest, ClipsThatCannotPlayAsWrittenAreSceneProblems) {
  json out_of_order = swing_keys(true);
  std::swap(out_of_order[1]["time"], out_of_order[2]["time"]);
  struct Bad {
    json clip;
    std::string said;
  } cases[] = {
      {clip("Open", out_of_order, false),
       "'Door' Animation: clips[1] 'Open': poses[2] at 0.5 s comes before the pose above it"},
      {clip("Open", json::array(), true),
       "clips[1] 'Open': \"relative\" says how the poses are read, and the clip has no poses"},
      {clip("Open", swing_keys(true), true, "Lid"),
       "clips[1] 'Open': poseChild 'Lid' is no child of 'Door'"},
      {{{"name", "Open"}, {"relative", "yes"}}, "relative"},
  };
  for (const Bad& bad : cases) {
    SCOPED_TRACE(bad.said);
    json d = door({0, 0, 0}, {0, 0, 0}, true);
    d["components"][0]["fields"]["clips"] =
        json::array({clip("Fine", swing_keys(true), true), bad.clip});
    engine::Engine scratch;
    engine::Engine::BuildScope never_woken(scratch);
    auto problems = engine::build_scene_document(
        scratch, {{"name", "T"}, {"objects", json::array({d})}}, "door.json");
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems[0]);
    EXPECT_NE(problems[0].find(bad.said), std::string::npos) << problems[0];
  }
}

}  // namespace
