#pragma once
// What a character does when the player's swing lands on it: it flashes (its model painted with
// `flashMaterial` for a moment), plays its hit sound (while "Sound" is on) and is knocked a
// little away from the player, so every landed blow is seen and heard.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/reflect.hpp"

class HitReaction : public engine::Component {
 public:
  static constexpr const char* kTypeName = "HitReaction";
  std::shared_ptr<engine::Material> flashMaterial;
  float flashSeconds = 0.12f;  // scaled seconds of the flash and of the push
  float knockback = 0.5f;      // metres pushed away from the player over the flash
  engine::Handle<engine::AudioSource> hitSound;

  // A blow from a player at `from` (its eye, say).
  void react(glm::vec3 from);
  bool flashing() const { return flash_left_ > 0.0f; }
  // The reaction of the character `hit` belongs to (on it or above it), or nullptr.
  static HitReaction* of(engine::SceneObject& hit);

  void on_frame() override;
  void on_disable() override;
  static void describe(engine::TypeBuilder<HitReaction>& t);

 private:
  void paint(bool flash);
  float flash_left_ = 0.0f;
  glm::vec3 push_{0.0f};  // metres per scaled second while flashing
  struct Painted {
    engine::Handle<engine::MeshRenderer> renderer;
    std::shared_ptr<engine::Material> material;
    std::vector<engine::MaterialOverride> overrides;
  };
  std::vector<Painted> painted_;
};
