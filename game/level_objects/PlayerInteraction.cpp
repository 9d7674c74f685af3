#include "game/level_objects/PlayerInteraction.hpp"

#include <string>
#include <vector>

#include "game/level_objects/DoorScript.hpp"
#include "game/level_objects/Hazards.hpp"
#include "game/level_objects/HitReaction.hpp"
#include "game/level_objects/SmallBehaviours.hpp"
#include "game/level_objects/level_sounds.hpp"
#include "game/saved_state/keys.hpp"
#include "game/tags.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/saturating.hpp"
#include "platform/fpskit/kit.hpp"
#include "platform/input/touch_input.hpp"
#include "platform/services/device.hpp"

namespace {

using engine::ObjectRef;

constexpr int kOwnHitVibrationMs = 40;  // a jolt, not the 300 ms of a result screen

// The chair rules of level index 3, by chair number 1..4.
constexpr std::array<ObjectRef GamePlay::LevelObjects::*, 4> kChairPlaces = {
    &GamePlay::LevelObjects::Level4Waypoint1, &GamePlay::LevelObjects::Level4Waypoint2,
    &GamePlay::LevelObjects::Level4Waypoint3, &GamePlay::LevelObjects::Level4Waypoint4};
constexpr std::array<ObjectRef GamePlay::LevelObjects::*, 4> kPlacedChairs = {
    &GamePlay::LevelObjects::Level4Chair1, &GamePlay::LevelObjects::Level4Chair2,
    &GamePlay::LevelObjects::Level4Chair3, &GamePlay::LevelObjects::Level4Chair4};
constexpr std::array<ObjectRef GamePlay::LevelObjects::*, 4> kChairDummies = {
    &GamePlay::LevelObjects::Level4Chair1_Dummy, &GamePlay::LevelObjects::Level4Chair2_Dummy,
    &GamePlay::LevelObjects::Level4Chair3_Dummy, &GamePlay::LevelObjects::Level4Chair4_Dummy};

// "PickUpObj3" with prefix "PickUpObj" -> 3; 0 when the tag is not prefix + 1..4.
int numbered_tag(const std::string& tag, std::string_view prefix) {
  if (tag.size() != prefix.size() + 1 || tag.compare(0, prefix.size(), prefix) != 0) return 0;
  char d = tag.back();
  return d >= '1' && d <= '4' ? d - '0' : 0;
}

bool held(const char* axis) {
  return input::TouchInput::get_axis(axis) == 1.0f;
}

bool interaction_tag(const std::string& tag) {
  for (const char* t : PlayerInteraction::kInteractionTags)
    if (tag == t) return true;
  return false;
}

void set_tag(const ObjectRef& o, const char* tag) {
  if (engine::SceneObject* obj = o.get()) obj->set_tag(tag);
}

// The mop or the extinguisher held on garbage or a fire for this frame.
void lower_power(engine::SceneObject& hit) {
  if (auto* power = hit.get_component<Garage_Power>()) power->wear(engine::Time::delta_time());
}

}  // namespace

void PlayerInteraction::on_enable() {
  // The newest enabled one serves the rules; the one it replaces lets go of the players.
  if (PlayerInteraction* previous = serving_.get().get(); previous && previous != this)
    previous->release_players();
  serving_ = engine::Handle<PlayerInteraction>(this);
  fpskit::FirstPersonPlayer::set_usable_tags(
      std::vector<std::string>(kInteractionTags.begin(), kInteractionTags.end()));
  engine::Engine::current().for_each_object([this](engine::SceneObject& o) {
    if (auto* player = o.get_component<fpskit::FirstPersonPlayer>()) hook_player(*player);
  });
}

void PlayerInteraction::hook_player(fpskit::FirstPersonPlayer& player) {
  // Bound to this component: a destroyed PlayerInteraction is never called.
  hooked_.push_back(player.each_frame.connect(
      *this, [this](fpskit::FirstPersonPlayer& p) { on_player_frame(p); }));
  hooked_.push_back(
      player.died.connect(*this, [this](fpskit::FirstPersonPlayer& p) { on_player_death(p); }));
  hooked_.push_back(player.weapon_hit.connect(
      *this, [this](fpskit::HeldWeapon& w, engine::Collider& hit) { on_weapon_hit(w, hit); }));
}

void PlayerInteraction::release_players() {
  for (auto& c : hooked_) c.disconnect();
  hooked_.clear();
}

void PlayerInteraction::on_disable() {
  if (serving_.get().raw() != this) return;
  // Without the game's rules the kit falls back to its own behaviour (its own death included).
  serving_ = engine::Handle<PlayerInteraction>();
  release_players();
}

void PlayerInteraction::on_player_frame(fpskit::FirstPersonPlayer& player) {
  update_health_bar(player);
  if (engine::SceneObject* hit = player.reach_target()) use_check(player, *hit);
}

void PlayerInteraction::update_health_bar(const fpskit::FirstPersonPlayer& player) {
  GamePlay* gp = level_objects::gameplay();
  if (!gp || !engine::is_active(gp->levelObjects.playerHealthBar)) return;
  // A fixed 100, not the kit's maximum: the bar is drawn for 100 hit points.
  if (auto* image = gp->levelObjects.playerHealthBar->get_component<engine::Image>())
    image->fillAmount = player.hitPoints / 100.0f;
}

void PlayerInteraction::use_check(fpskit::FirstPersonPlayer& player, engine::SceneObject& hit) {
  GamePlay* gp = level_objects::gameplay();
  if (!gp || !interaction_tag(hit.tag())) return;
  // A handle, because several rules switch the hit object off or hand it to the controller.
  ObjectRef target = hit.handle();
  auto tag_is = [&](const char* t) { return target && target->compare_tag(t); };
  auto tag = [&]() -> std::string { return target ? target->tag() : std::string(); };

  // 1. Pick up a chair dummy: the place with its number is shown, all dummies become unpickable.
  if (int n = numbered_tag(tag(), tags::kChairPrefix); n && held(input::axis::kUse)) {
    level_objects::play_if_sound_on(&GamePlay::Audio::AnythingPickUp);
    for (auto dummy : kChairDummies) set_tag(gp->levelObjects.*dummy, tags::kUntagged);
    engine::set_active(gp->levelObjects.*kChairPlaces[static_cast<std::size_t>(n - 1)], true);
    engine::set_active(target, false);
    gp->SelectWeapon(2);
  }
  // 2. Set the carried chair at its place.
  if (int n = numbered_tag(tag(), tags::kChairPlacePrefix); n && held(input::axis::kUse))
    SetChairAtPlace(n);
  // 3. Clean garbage.
  if (tag_is(tags::kGarbage) && held(input::axis::kFire)) lower_power(*target);
  // 4. Start the customer's PC.
  if (tag_is(tags::kStartCpu) && held(input::axis::kUse)) gp->UserComingIn();
  // 5. Switch on the lights.
  if (tag_is(tags::kSwitchBoard) && held(input::axis::kUse)) gp->Lighting_Setup();
  // 6. Put out a fire: the extinguisher is a held tool like the mop and the bat, so Fire works it.
  if (tag_is(tags::kFire) && held(input::axis::kFire)) lower_power(*target);
  // 7. Use a thing.
  if (tag_is(tags::kUsable) && held(input::axis::kUse))
    level_objects::play_if_sound_on(&GamePlay::Audio::Things_PickUpSound);
  // 8. A room door; a white (default room) door is asked twice in the same frame.
  if (tag_is(tags::kDoor) && held(input::axis::kUse)) {
    if (auto* door = target->get_component<DoorScript>()) {
      door->Door_Handler();
      if (tag_is(tags::kDoor) && held(input::axis::kUse) && door->GetColorHandle() == "White")
        door->Door_Handler();
    }
  }
  // 9. Strike a character: guards and NPCs (with the kit's body-part damage) are the kit's own.
  if (tag_is(tags::kFlesh) && held(input::axis::kFire)) {
    gp->levelObjects.Ref_Obj = target;
    if (!target->get_component<fpskit::BodyPartDamage>()) {
      player.show_use_reticle();
      if (auto* detection = target->get_component<Detection>()) detection->Got_Hit();
    }
  }
  // 10. The second room door.
  if (tag_is(tags::kDoor2) && held(input::axis::kUse))
    if (auto* door = target->get_component<DoorScript>()) door->Door_Handler2();
  // 11. The theatre door.
  if (tag_is(tags::kDoorTheater) && held(input::axis::kUse))
    if (auto* door = target->get_component<DoorScript>()) door->Door_Handler_Theater();
}

void PlayerInteraction::SetChairAtPlace(int n) {
  GamePlay* gp = level_objects::gameplay();
  if (!gp || n < 1 || n > 4) return;
  level_objects::play_if_sound_on(&GamePlay::Audio::WoodenChairPlacement);
  for (std::size_t i = 0; i < kChairDummies.size(); ++i)
    set_tag(gp->levelObjects.*kChairDummies[i], tags::kChairs[i]);
  engine::set_active(gp->levelObjects.*kChairPlaces[static_cast<std::size_t>(n - 1)], false);
  engine::set_active(gp->levelObjects.*kPlacedChairs[static_cast<std::size_t>(n - 1)], true);
  gp->SelectWeapon(3);
  gp->Stairs_Func();
}

int PlayerInteraction::chair_place_number(const std::string& tag) {
  return numbered_tag(tag, tags::kChairPlacePrefix);
}

void PlayerInteraction::on_player_death(fpskit::FirstPersonPlayer&) {
  if (GamePlay* gp = level_objects::gameplay()) gp->LevelFailedAction();
  engine::Log::info("Level Failed");
}

void PlayerInteraction::Dead_Level9() {
  int& defeated = fpskit::CharacterDamage::DeadCounter_Level9.get();
  defeated = engine::saturating_add(defeated, 1);
  if (defeated != 3) return;
  GamePlay* gp = level_objects::gameplay();
  if (!gp) return;
  gp->LevelCompleteAction();
  engine::set_active(gp->levelObjects.Arrow1_Level9, false);
  engine::set_active(gp->levelObjects.Arrow2_Level9, false);
  engine::set_active(gp->levelObjects.Arrow3_Level9, false);
}

void PlayerInteraction::Die_Complete() {
  GamePlay* gp = level_objects::gameplay();
  if (!gp) return;
  engine::set_active(gp->levelObjects.Arrow_Level8, false);
  gp->LevelCompleteAction();
}

void PlayerInteraction::on_weapon_hit(fpskit::HeldWeapon& weapon, engine::Collider& hit) {
  // A landed blow is felt: the one struck reacts, and the player's view gives a short jolt (the
  // frontend shakes the view for a vibration).
  if (HitReaction* reaction = HitReaction::of(hit.object())) {
    reaction->react(weapon.transform().position());
    if (engine::Prefs::get_int(saved_state::key::kVibrate) == 0)
      services::Vibration::vibrate(kOwnHitVibrationMs);
  }
  engine::ObjectRef target = hit.object().handle();
  if (!target->compare_tag(tags::kPipe)) return;
  engine::SceneObject* holder = target->child(0) ? target->child(0)->child(0) : nullptr;
  auto* slider = holder ? holder->get_component<engine::Slider>() : nullptr;
  // A pipe without its slider has no value to read: nothing happens.
  if (!slider) return;
  slider->set_value(slider->value() - 20.0f);
  if (!target || !target->compare_tag(tags::kPipe) || slider->value() > 0.0f) return;
  GamePlay* gp = level_objects::gameplay();
  if (!gp) return;
  gp->Coroutine_Handler = 1;
  // Owned by the weapon, so putting the weapon away ends the cutscene's sequence.
  weapon.start_sequence(gp->Level_Handler());
}

void PlayerInteraction::describe(engine::TypeBuilder<PlayerInteraction>& t) {
  t.op("Dead_Level9", engine::ArgKind::None, [](PlayerInteraction&, const engine::OpArg&) {
     Dead_Level9();
   }).op("Die_Complete", engine::ArgKind::None, [](PlayerInteraction&, const engine::OpArg&) {
    Die_Complete();
  });
}

void PlayerInteraction::describe_defeat_rules(engine::TypeBuilder<fpskit::CharacterDamage>& t) {
  t.op("Dead_Level9", engine::ArgKind::None, [](fpskit::CharacterDamage&, const engine::OpArg&) {
     Dead_Level9();
   }).op("Die_Complete", engine::ArgKind::None, [](fpskit::CharacterDamage&, const engine::OpArg&) {
    Die_Complete();
  });
}
