/*
 * Updates the crosshair and its prompt each frame from what the player can reach. on_frame gets
 * the target from the player, prompt_for turns it into text, and show applies the result. The text
 * is also the signal: an empty one means idle colour, idle size and no prompt.
 */
#include "game/cues/UseCue.hpp"

#include "game/level_objects/DoorScript.hpp"
#include "game/level_objects/LevelScripting.hpp"
#include "platform/fpskit/first_person_player.hpp"

void UseCue::TagPrompt::describe(engine::StructBuilder<TagPrompt>& s) {
  s.field("tag", &TagPrompt::tag)
      .field("text", &TagPrompt::text)
      .field("whenOpen", &TagPrompt::whenOpen);
}

// Goes from the most specific wording to the least. The climb through the parents lets a child
// part use the prompt of the object it belongs to, and a UseActions with an empty prompt does not
// end the climb.
std::string UseCue::prompt_for(const engine::SceneObject& target) const {
  // An object that says what using it does (a drawer, a trash can) is named by that, before
  // the wording its tag shares with every other object of the tag.
  for (const engine::SceneObject* o = &target; o; o = o->parent())
    if (const auto* actions = o->get_component<UseActions>())
      if (!actions->prompt.empty()) return actions->prompt;
  for (const TagPrompt& p : prompts) {
    // The first entry with the target's tag decides, so order matters when a tag is listed twice.
    if (!target.compare_tag(p.tag)) continue;
    const auto* door = target.get_component<DoorScript>();
    if (door && door->DoorStatus && !p.whenOpen.empty()) return p.whenOpen;
    return p.text;
  }
  return fpskit::FirstPersonPlayer::is_usable_tag(target.tag()) ? fallback : std::string();
}

void UseCue::on_frame() {
  auto* player = fpskit::FirstPersonPlayer::find();
  // A missing, inactive or dead player gives no target, which puts the cue back to idle.
  engine::SceneObject* target = player && player->object().active_in_hierarchy() && !player->dead()
                                    ? player->reach_target()
                                    : nullptr;
  const std::string text = target ? prompt_for(*target) : std::string();
  show(!text.empty(), text);
}

void UseCue::show(bool usable, const std::string& text) {
  if (engine::Image* cross = CrossHair.get()) {
    cross->color = usable ? usableColor : idleColor;
    if (auto* rect = cross->object().get_component<engine::RectTransform>())
      rect->sizeDelta = usable ? usableSize : idleSize;
  }
  if (engine::Text* prompt = Prompt.get()) prompt->text = text;
}

void UseCue::describe(engine::TypeBuilder<UseCue>& t) {
  t.field("CrossHair", &UseCue::CrossHair)
      .field("Prompt", &UseCue::Prompt)
      .field("prompts", &UseCue::prompts)
      .field("fallback", &UseCue::fallback)
      .field("idleColor", &UseCue::idleColor)
      .field("usableColor", &UseCue::usableColor)
      .field("idleSize", &UseCue::idleSize)
      .field("usableSize", &UseCue::usableSize);
}
