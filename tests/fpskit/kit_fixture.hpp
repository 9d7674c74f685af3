#pragma once
// A fresh engine with the kit's types registered, no game hooks installed, and small builders
// for the scenes these tests need: a player rig facing +z and boxes in front of it.
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/fpskit/kit.hpp"
#include "platform/input/touch_input.hpp"
#include "tests/support/test_engine.hpp"

namespace fpskit_test {

class KitTest : public cafe_test::EngineTest {
 protected:
  // What the game connects to a rig, and its usable tags, end with the test's run.
  KitTest() { fpskit::register_fpskit(); }

  // The rig stands at `feet`, facing +z; its eye is 1.6 above the feet.
  fpskit::FirstPersonPlayer& rig(glm::vec3 feet = glm::vec3(0.0f)) {
    auto& p = fpskit::build_player_rig(engine());
    p.teleport(feet);
    return p;
  }

  // A solid unit-sized box (or `size`) centred at `centre`.
  engine::SceneObject& box(const std::string& name, glm::vec3 centre,
                           glm::vec3 size = glm::vec3(1.0f), const std::string& tag = "Untagged",
                           engine::SceneObject* parent = nullptr) {
    engine::SceneObject& o = engine().create_object(name, parent);
    o.set_tag(tag);
    o.transform().set_position(centre);
    o.add_component<engine::BoxCollider>()->size = size;
    return o;
  }

  // A box whose near face is `distance` in front of the eye of a rig at the origin.
  engine::SceneObject& box_ahead(const std::string& name, float distance,
                                 const std::string& tag = "Untagged") {
    return box(name, {0.0f, kEye, distance + 0.5f}, glm::vec3(1.0f), tag);
  }

  static void hold(const char* axis, float value) { input::TouchInput::set_axis(axis, value); }

  static constexpr float kEye = 1.6f;
};

}  // namespace fpskit_test
