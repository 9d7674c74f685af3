// Held items: swings on the Fire axis, the game's hit hook before the kit's damage, and the
// change to the next carried item.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/core/runtime.hpp"
#include "tests/fpskit/kit_fixture.hpp"

namespace fpskit_test {
namespace {

using fpskit::CharacterDamage;
using fpskit::FirstPersonInput;
using fpskit::FirstPersonPlayer;
using fpskit::HeldWeapon;

// SetUp keeps raw pointers to objects of the current engine. A test that replaces the engine has
// to call SetUp again before it touches them.
class WeaponTest : public KitTest {
 protected:
  // The rig with one drawn bat and an opponent straight ahead.
  void SetUp() override {
    player = &rig();
    auto& bat_object = engine().create_object("Bat_FPS", &player->object());
    bat = bat_object.add_component<HeldWeapon>();
    // An item counts as drawn while its object is active, as the new bat's is, so the bat needs
    // just the carried flag to be ready to swing.
    bat->carried = true;
    auto& foe = box_ahead("Bully", 1.0f);
    bully = foe.add_component<CharacterDamage>();
  }
  FirstPersonPlayer* player = nullptr;
  HeldWeapon* bat = nullptr;
  CharacterDamage* bully = nullptr;
};

// One frame of Fire gives one swing. The hook reads 100 hit points, and after the frame 75 are
// left, so the 25 points of damage come after the hook.
TEST_F(WeaponTest, HitHookRunsBeforeTheKitsDamage) {
  std::vector<float> hit_points_seen;
  std::vector<engine::Collider*> colliders_seen;
  player->weapon_hit.connect([&](HeldWeapon& w, engine::Collider& hit) {
    EXPECT_EQ(&w, bat);
    colliders_seen.push_back(&hit);
    // The value is copied inside the hook, because a read after the frame would show the damaged
    // 75.
    hit_points_seen.push_back(bully->hitPoints);
  });
  hold(input::axis::kFire, 1.0f);
  frames(1);
  // The checks below index element 0, so an empty list has to end the test here.
  ASSERT_EQ(hit_points_seen.size(), 1u);
  EXPECT_FLOAT_EQ(hit_points_seen[0], 100.0f);
  EXPECT_EQ(colliders_seen[0], bully->object().get_component<engine::Collider>());
  EXPECT_FLOAT_EQ(bully->hitPoints, 75.0f);
}

TEST_F(WeaponTest, HookSeesHitsWithoutDamageAndMissesAreNotHits) {
  // A pipe carries no damage component; the hook still sees every hit on it.
  bully->object().set_active(false);
  auto& pipe = box_ahead("Pipe", 2.0f, "Pipe");
  int pipe_hits = 0;
  player->weapon_hit.connect([&](HeldWeapon&, engine::Collider& hit) {
    if (hit.object().compare_tag("Pipe")) ++pipe_hits;
  });
  hold(input::axis::kFire, 1.0f);
  frames(1);
  EXPECT_EQ(pipe_hits, 1);
  // Out of range: the swing happens, nothing is hit.
  pipe.transform().set_position({0.0f, kEye, 3.5f});
  // The first swing fell in frame 1 and the next is due 30 frames later, in frame 31. These 31
  // frames end at frame 32, well before a third swing in frame 61, so the count is 2 while the
  // pipe keeps its single hit.
  frames(31);
  EXPECT_EQ(bat->swings(), 2);
  EXPECT_EQ(pipe_hits, 1);
}

TEST_F(WeaponTest, SwingsOnlyOnFireExactlyOneAndAtTheSwingPace) {
  struct Case {
    const char* name;
    float fire;
    float time_scale;
    int frames;
    int swings;
  };
  // Swing time 0.5 s: a swing at once, then one every 30 frames while held.
  const Case cases[] = {
      {"held one frame", 1.0f, 1.0f, 1, 1},
      {"held just under two swing times", 1.0f, 1.0f, 30, 1},
      {"held two swing times", 1.0f, 1.0f, 31, 2},
      {"held a second", 1.0f, 1.0f, 61, 3},
      {"half pressed", 0.5f, 1.0f, 61, 0},
      {"almost full", 0.999f, 1.0f, 61, 0},
      {"frozen game", 1.0f, 0.0f, 61, 0},
  };
  // The cases share one test body, so each gets a new engine and sets its own time scale and Fire
  // value. Otherwise the swing count and the damage of one case would run into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    // The old player, bat and bully pointers belong to the engine just released. This call points
    // them at the new rig.
    SetUp();
    bully->hitPoints = 1000.0f;
    engine::Time::set_time_scale(c.time_scale);
    hold(input::axis::kFire, c.fire);
    frames(c.frames);
    EXPECT_EQ(bat->swings(), c.swings);
    // Ties damage to the swing count: three swings must leave 1000 - 75 = 925, so a swing that
    // missed or hit twice would show here.
    EXPECT_FLOAT_EQ(bully->hitPoints, 1000.0f - 25.0f * c.swings);
  }
}

// The mop is carried but its object is inactive, so one frame of Fire must report the bat alone.
TEST_F(WeaponTest, OnlyTheDrawnItemSwings) {
  auto& mop_object = engine().create_object("Mop_FPS", &player->object());
  auto* mop = mop_object.add_component<HeldWeapon>();
  mop->carried = true;
  mop_object.set_active(false);
  std::vector<std::string> swung;
  player->weapon_hit.connect(
      [&](HeldWeapon& w, engine::Collider&) { swung.push_back(w.object().name()); });
  hold(input::axis::kFire, 1.0f);
  frames(1);
  EXPECT_EQ(swung, std::vector<std::string>{"Bat_FPS"});
}

// ---- the change to the next carried item ----

class WheelTest : public KitTest {
 protected:
  // The order is that of the items under the hands holder, and the cases below name items by their
  // index here.
  static constexpr std::array<const char*, 5> kNames = {"Bat_FPS", "Mop_FPS", "Chairs_FPS",
                                                        "Nothing_FPS", "Fire_Extinghser"};
  // A separate function and not SetUp, so that a test can call it again after it replaces the
  // engine.
  void build() {
    player = &rig();
    input = player->object().get_component<FirstPersonInput>();
    // Items sit under a hands holder, as a camera-mounted rig has them.
    auto& hands = engine().create_object("Hands", &player->object());
    // Pointers from an earlier engine must go before the new items are added, or the indexes would
    // no longer match kNames.
    items.clear();
    for (const char* n : kNames)
      items.push_back(engine().create_object(n, &hands).add_component<HeldWeapon>());
  }
  // Gives the index of the active item, or -1 when all are put away. Finding a second active item
  // fails the test, so each call also checks that at most one is drawn.
  int drawn() const {
    int found = -1;
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      if (items[i]->object().active_self()) {
        EXPECT_EQ(found, -1) << "two items drawn";
        found = i;
      }
    return found;
  }
  FirstPersonPlayer* player = nullptr;
  FirstPersonInput* input = nullptr;
  std::vector<HeldWeapon*> items;
};

TEST_F(WheelTest, ChangesToTheNextCarriedItem) {
  struct Case {
    const char* name;
    std::array<bool, 5> carried;  // bat, mop, chair, nothing, extinguisher
    int drawn_before;             // -1: none drawn
    float wheel;
    int drawn_after;
  };
  // The wheel's sign gives the direction and its size does not count: with items 0 and 3 carried,
  // a wheel of 2 from item 0 ends at 3, where two steps would lead back to 0. The drawn item need
  // not be carried itself, as the step back from 2 to 0 shows.
  const Case cases[] = {
      {"only the mop carried", {0, 1, 0, 0, 0}, 0, 1, 1},
      {"only the drawn bat carried stays", {1, 0, 0, 0, 0}, 0, 1, 0},
      {"next after the drawn one", {0, 1, 0, 0, 1}, 1, 1, 4},
      {"wraps round", {0, 1, 0, 0, 1}, 4, 1, 1},
      {"skips items not carried", {1, 0, 0, 1, 0}, 0, 2, 3},
      {"none carried puts all away", {0, 0, 0, 0, 0}, 2, 1, -1},
      {"nothing drawn takes the first carried", {0, 0, 1, 1, 0}, -1, 1, 2},
      {"a negative wheel goes back", {1, 0, 0, 0, 1}, 2, -1, 0},
      {"no request changes nothing", {0, 1, 0, 0, 0}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    build();
    for (int i = 0; i < 5; ++i) {
      items[i]->carried = c.carried[i];
      // With drawn_before -1 no index matches, so all five items start inactive.
      items[i]->object().set_active(i == c.drawn_before);
    }
    // This frame runs before the request, so the change checked below can come only from the wheel
    // value.
    frames(1);
    input->weaponWheel = c.wheel;
    EXPECT_EQ(drawn(), c.drawn_before) << "changed before the next frame";
    frames(1);
    EXPECT_EQ(drawn(), c.drawn_after);
    // The request is used up by the frame that serves it, even when the drawn item stays the same.
    // A value left standing would change the item again in the next frame.
    EXPECT_FLOAT_EQ(input->weaponWheel, 0.0f);
  }
}

TEST_F(WheelTest, ARequestFromTheUseCheckIsServedOnTheNextFrame) {
  build();
  for (int i = 0; i < 5; ++i) {
    items[i]->carried = i == 2;
    items[i]->object().set_active(i == 0);
  }
  // Zero means that no request has been made, so the handler asks once. This relies on the frame
  // number being nonzero when the handler first runs.
  std::uint64_t requested_in = 0;
  player->each_frame.connect([&](FirstPersonPlayer& p) {
    if (requested_in) return;
    requested_in = engine::Time::frame();
    p.object().get_component<FirstPersonInput>()->weaponWheel = 1.0f;
  });
  frames(1);
  // The request was made during this frame, yet the bat is still drawn. The chair, the one carried
  // item, follows a frame later.
  EXPECT_EQ(drawn(), 0);
  frames(1);
  EXPECT_EQ(drawn(), 2);
}

TEST_F(WheelTest, WorksWithoutAPlayerOnTheRig) {
  build();
  // With the player component disabled, the wheel must still be served, so the change of item may
  // not depend on the player's own frame work.
  player->set_enabled(false);
  for (int i = 0; i < 5; ++i) {
    items[i]->carried = i == 4;
    items[i]->object().set_active(i == 1);
  }
  input->weaponWheel = 1.0f;
  frames(1);
  EXPECT_EQ(drawn(), 4);
}

}  // namespace
}  // namespace fpskit_test
