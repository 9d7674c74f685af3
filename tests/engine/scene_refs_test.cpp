// The null-tolerant helpers: on a live target each does its one thing; on an unset reference and
// on a target destroyed since (the handle reads empty once the frame has swept it) each does
// nothing and reads as absent.
#include "platform/engine/components/scene_refs.hpp"

#include <gtest/gtest.h>

#include "platform/engine/core/runtime.hpp"
#include "tests/support/test_engine.hpp"

namespace {

class SceneRefsTest : public cafe_test::EngineTest {
 protected:
  struct Target {
    engine::ObjectRef object;
    engine::Handle<engine::AudioSource> source;
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Text> text;
  };
  Target make() {
    engine::SceneObject& o = engine().create_object("target");
    return {o.handle(), o.add_component<engine::AudioSource>(), o.add_component<engine::Image>(),
            o.add_component<engine::Button>(), o.add_component<engine::Text>()};
  }
  // Every helper once; none may touch anything when the references read empty.
  static void use_all(const Target& t) {
    engine::set_active(t.object, false);
    engine::play(t.source);
    engine::set_mute(t.source, true);
    engine::ignore_listener(t.source);
    engine::enable_image(t.image, false);
    engine::enable_image(t.object, false);
    engine::set_interactable(t.button, false);
    engine::set_interactable(t.object, false);
    engine::set_text(t.text, "changed");
  }
};

TEST_F(SceneRefsTest, ALiveTargetIsChanged) {
  const Target t = make();
  use_all(t);
  EXPECT_FALSE(t.object->active_self());
  EXPECT_FALSE(engine::is_active(t.object));
  EXPECT_TRUE(t.source->isPlaying());
  EXPECT_TRUE(t.source->mute);
  EXPECT_TRUE(t.source->ignoreListenerPause && t.source->ignoreListenerVolume);
  EXPECT_FALSE(t.image->enabled());
  EXPECT_FALSE(t.button->interactable);
  EXPECT_EQ(t.text->text, "changed");
  EXPECT_EQ(engine::component_of<engine::Text>(t.object), t.text.get());
  engine::stop(t.source);
  EXPECT_FALSE(t.source->isPlaying());
}

TEST_F(SceneRefsTest, AnUnsetOrDestroyedTargetIsSkippedAndReadsAbsent) {
  Target destroyed = make();
  engine::Objects::destroy(*destroyed.object);
  frames(1);
  for (const Target& t : {Target{}, destroyed}) {
    use_all(t);
    engine::stop(t.source);
    EXPECT_FALSE(engine::is_active(t.object));
    EXPECT_EQ(engine::component_of<engine::Text>(t.object), nullptr);
  }
  // An object without the component asked for reads as absent too.
  engine::SceneObject& bare = engine().create_object("bare");
  EXPECT_EQ(engine::component_of<engine::Button>(bare.handle()), nullptr);
  engine::set_interactable(bare.handle(), false);
  engine::enable_image(bare.handle(), false);
}

TEST_F(SceneRefsTest, AnIndexOutsideTheListGivesAnEmptyElement) {
  const std::vector<int> list = {4, 5, 6};
  EXPECT_EQ(engine::element(list, 0), 4);
  EXPECT_EQ(engine::element(list, 2), 6);
  for (long outside : {-1L, 3L, 1L << 40}) EXPECT_EQ(engine::element(list, outside), 0) << outside;
}

}  // namespace
