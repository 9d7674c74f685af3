/*
 * Hands the shared registry the random sequence's named value and then the engine's component
 * types; a new component type needs its own add line here before scene files can name it.
 */
#include "platform/engine/components/engine_types.hpp"

#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/components/replay_saver.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/random.hpp"
#include "platform/engine/core/reflect.hpp"

namespace engine {

void register_engine() {
  Random::register_named_value();
  auto& r = Registry::instance();
  // Collider itself is abstract, so its concrete box and sphere shapes are registered instead.
  r.add<BoxCollider>();
  r.add<SphereCollider>();
  r.add<Rigidbody>();
  r.add<AudioSource>();
  r.add<Animation>();
  r.add<ParticleSystem>();
  r.add<MeshRenderer>();
  r.add<SpriteRenderer>();
  r.add<Camera>();
  r.add<Light>();
  r.add<RectTransform>();
  r.add<Text>();
  r.add<Image>();
  r.add<Button>();
  r.add<Slider>();
  r.add<CanvasGroup>();
  r.add<Canvas>();
  r.add<ReplaySaver>();
}

}  // namespace engine
