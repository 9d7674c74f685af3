#pragma once
// The crosshair as a cue: while the view rests on something usable within reach it grows and
// changes colour, and a short prompt under it names the on-screen button and the action ("Use:
// open door", "Attack: hit"). The prompts are scene data, by the target's tag; a door that stands
// open is offered its closing text.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/reflect.hpp"

class UseCue : public engine::Component {
 public:
  static constexpr const char* kTypeName = "UseCue";

  struct TagPrompt {
    std::string tag;
    std::string text;
    std::string whenOpen;  // for doors that stand open; empty: `text`
    static void describe(engine::StructBuilder<TagPrompt>& s);
  };

  engine::Handle<engine::Image> CrossHair;
  engine::Handle<engine::Text> Prompt;
  std::vector<TagPrompt> prompts;
  std::string fallback = "Use";  // a usable target without a prompt of its own
  engine::Color idleColor{1.0f, 1.0f, 1.0f, 0.8f};
  engine::Color usableColor{1.0f, 0.85f, 0.2f, 1.0f};
  glm::vec2 idleSize{12.0f, 12.0f};
  glm::vec2 usableSize{26.0f, 26.0f};

  // What the prompt says for `target`: its tag's text (the open text for an open door), the
  // fallback for a usable tag without one, and nothing for what cannot be used.
  std::string prompt_for(const engine::SceneObject& target) const;

  void on_frame() override;
  static void describe(engine::TypeBuilder<UseCue>& t);

 private:
  void show(bool usable, const std::string& text);
};
