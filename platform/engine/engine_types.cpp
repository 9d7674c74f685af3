/*
 * Adds the engine's component types to the shared Registry, one call per type, all from a single
 * function. A component type that is not listed here is not registered by it, so a new one needs
 * its own line.
 */
#include "platform/engine/engine_types.hpp"

#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/physics.hpp"
#include "platform/engine/reflect.hpp"
#include "platform/engine/rendering.hpp"
#include "platform/engine/ui.hpp"

namespace engine {

void register_engine_types() {
  auto& r = Registry::instance();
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
}

}  // namespace engine
