// The menu's cross-promotion icons: hidden until the feed has a ready, active record with their id,
// looking at the feed 0.5 s after they are enabled and then every second, and a tap that sends the
// analytics event, opens the record's store page and pings its hit link.
#include <gtest/gtest.h>

#include "tests/game/crosspromo_fixture.hpp"

namespace {

using crosspromo_test::Answer;
using crosspromo_test::CrossPromoTest;
using crosspromo_test::icon_object;
using crosspromo_test::loader_object;
using crosspromo_test::record;
using nlohmann::json;

// Its own suite name over the shared fixture. Each test gets a fresh server and engine, so hit
// counts, trace events and game time from one test never reach the next.
class IconTest : public CrossPromoTest {};

TEST_F(IconTest, AnIconShowsItsRecordAtTheFirstLookAndStaysShown) {
  serve_feed(json::array({record(1, http_.url("/one.png")), record(2, http_.url("/two.png"))}));
  serve_picture("/one.png");
  serve_picture("/two.png");
  load({loader_object(), icon_object("Icon", 2)});
  EXPECT_FALSE(visible("Icon"));
  // The times 0.45 and 0.55 bracket the look at 0.5 s. At 0.45 the picture is already in, so the
  // icon is hidden only because it has not looked yet.
  advance_to(0.45);
  EXPECT_TRUE(feed().fetchedAds[1].ready);
  EXPECT_FALSE(visible("Icon")) << "the first look is 0.5 s after the icon is enabled";
  advance_to(0.55);
  ASSERT_TRUE(visible("Icon"));
  EXPECT_TRUE(icon("Icon").showingAd);
  // tempIndex is a zero-based position in fetchedAds, not an id: id 2 is the second record, so 1.
  EXPECT_EQ(icon("Icon").tempIndex, 1);
  // Compares shared pointers, so the icon must show the very sprite the feed holds, not an equal
  // copy.
  EXPECT_EQ(shown_sprite("Icon"), feed().fetchedAds[1].spriteRunTime);
  ASSERT_EQ(feed().attachedObjects.size(), 1u);
  EXPECT_EQ(feed().attachedObjects[0].get(), &object("Icon"));
  // Showing is final: switching the element off and on keeps it and starts no polling.
  object("Icon").set_active(false);
  object("Icon").set_active(true);
  EXPECT_TRUE(visible("Icon"));
  EXPECT_EQ(engine().sequences().running(), 0u);
}

TEST_F(IconTest, ASlowPictureIsShownAtTheFirstLookAfterItIsReady) {
  serve_feed(json::array({record(1, http_.url("/fast.png")), record(2, http_.url("/slow.png"))}));
  serve_picture("/fast.png");
  // The fixture does not wait for held transfers, so frames go on while this picture is
  // outstanding.
  serve_picture("/slow.png", /*held=*/true);
  load({loader_object(), icon_object("Fast", 1), icon_object("Slow", 2)});
  advance_to(2.2);  // looks at 0.5 and 1.5 found no picture for the slow one
  EXPECT_TRUE(visible("Fast"));
  EXPECT_FALSE(visible("Slow"));
  EXPECT_FALSE(feed().fetchedAds[1].ready);
  http_.release();
  // The step first waits until the released transfer is answered, then runs the frame that
  // delivers it.
  step();  // the picture arrives at about 2.2 s
  EXPECT_TRUE(feed().fetchedAds[1].ready);
  advance_to(2.45);
  EXPECT_FALSE(visible("Slow")) << "ready, but the next look is at 2.5 s";
  advance_to(2.55);
  EXPECT_TRUE(visible("Slow"));
}

TEST_F(IconTest, AnIconWhoseIdIsAbsentNeverShowsAndKeepsLooking) {
  serve_feed(json::array({record(1, http_.url("/one.png"))}));
  serve_picture("/one.png");
  load({loader_object(), icon_object("Icon", 7)});
  // Six seconds cover six looks, from 0.5 to 5.5, and none of them may end the polling.
  advance_to(6);
  EXPECT_FALSE(visible("Icon"));
  EXPECT_FALSE(icon("Icon").showingAd);
  EXPECT_GT(engine().sequences().running(), 0u) << "still polling";
  // A tap on the hidden icon does nothing.
  tap("Icon");
  // Calls the handler directly, so the result does not depend on the hidden icon's button being
  // switched off.
  icon("Icon").onclick();
  EXPECT_TRUE(design_events().empty());
  EXPECT_TRUE(opened_urls().empty());
}

TEST_F(IconTest, TwoIconsWithOneIdShowTheSameRecord) {
  serve_feed(json::array({record(5, http_.url("/five.png"))}));
  serve_picture("/five.png");
  load({loader_object(), icon_object("Left", 5), icon_object("Right", 5)});
  advance_to(1);
  ASSERT_TRUE(visible("Left"));
  ASSERT_TRUE(visible("Right"));
  EXPECT_EQ(shown_sprite("Left"), shown_sprite("Right"));
  // There is one entry per icon that shows, not per record: two icons on one record give two.
  EXPECT_EQ(feed().attachedObjects.size(), 2u);
}

TEST_F(IconTest, WithDuplicateIdsTheLastRecordIsShownAndOpenedOnce) {
  serve_feed(json::array({record(5, http_.url("/a.png"), true, "com.first"),
                          record(5, http_.url("/b.png"), true, "com.second"),
                          record(5, http_.url("/c.png"), /*active=*/false, "com.inactive")}));
  serve_picture("/a.png");
  serve_picture("/b.png");
  serve_picture("/c.png");
  load({loader_object(), icon_object("Icon", 5)});
  advance_to(1);
  ASSERT_TRUE(visible("Icon"));
  // Ids at positions 0, 1 and 2 all match. Position 2 is inactive and drops out, and 1 wins over 0
  // as the later active one.
  EXPECT_EQ(icon("Icon").tempIndex, 1);
  EXPECT_EQ(shown_sprite("Icon"), feed().fetchedAds[1].spriteRunTime);
  tap("Icon");
  EXPECT_EQ(
      opened_urls(),
      (std::vector<std::string>{"https://store.example.test/store/apps/details?id=com.second"}));
  EXPECT_EQ(design_events(), (std::vector<std::string>{"Loading:IconAdClick:1"}));
}

TEST_F(IconTest, ATapSendsTheEventOpensTheEncodedStorePageAndPingsTheHitLink) {
  json ad = record(3, http_.url("/three.png"), true, "com.a&b#c");
  // Replaces the empty link that record() writes. The server looks up answers and counts hits by
  // path without the query, so this request is found under "/hit".
  ad["hit_link"] = http_.url("/hit?src=menu");
  serve_feed(json::array({ad}));
  serve_picture("/three.png");
  http_.answer("/hit", Answer{200, "counted", "text/plain"});
  load({loader_object(), icon_object("Icon", 3)});
  advance_to(1);
  ASSERT_TRUE(visible("Icon"));
  tap("Icon");
  // The same event as for the record with id 5 at position 1, though this one has id 3 at position
  // 0, so the final 1 follows neither.
  EXPECT_EQ(design_events(), (std::vector<std::string>{"Loading:IconAdClick:1"}));
  // The & becomes %26 and the # becomes %23. Left raw, the first would start another query
  // parameter and the second would cut the rest off as a fragment.
  EXPECT_EQ(
      opened_urls(),
      (std::vector<std::string>{"https://store.example.test/store/apps/details?id=com.a%26b%23c"}));
  // The step waits for the ping to be answered, so the hit count is settled before it is read.
  step();
  EXPECT_EQ(http_.hits("/hit"), 1);
  tap("Icon");
  step();
  EXPECT_EQ(http_.hits("/hit"), 2) << "one ping per tap";
  EXPECT_EQ(opened_urls().size(), 2u);
}

TEST_F(IconTest, LinksThatAreNotHttpAreNeverContacted) {
  json bad_picture = record(1, "file:///etc/passwd");
  json bad_hit = record(2, http_.url("/two.png"));
  bad_hit["hit_link"] = "file:///tmp/hit";
  serve_feed(json::array({bad_picture, bad_hit}));
  serve_picture("/two.png");
  load({loader_object(), icon_object("Bad", 1), icon_object("Good", 2)});
  advance_to(1);
  EXPECT_FALSE(feed().fetchedAds[0].ready);
  EXPECT_FALSE(visible("Bad"));
  ASSERT_TRUE(visible("Good"));
  tap("Good");
  step();
  // The trace lists every address handed to the network layer, so an exact match shows that the
  // file address never got that far.
  EXPECT_EQ(transfers("picture"), (std::vector<std::string>{http_.url("/two.png")}));
  EXPECT_TRUE(transfers("send").empty());
  EXPECT_EQ(opened_urls().size(), 1u) << "the store page still opens";
  bool logged_escaped = false;
  for (auto& line : log_lines())
    logged_escaped |=
        line.find("\"file:///etc/passwd\" is not an http or https address") != std::string::npos;
  EXPECT_TRUE(logged_escaped);
}

TEST_F(IconTest, PicturesThatCannotBeUsedLeaveTheirRecordNotReady) {
  // No answer is set for "/missing.png", so the server replies 404.
  serve_feed(json::array({record(1, http_.url("/huge.png")), record(2, http_.url("/missing.png")),
                          record(3, http_.url("/junk.png")), record(4, http_.url("/ok.png"))}));
  // A valid picture served with status 200, so only its size sets it apart from the one that
  // works.
  serve_picture("/huge.png", false, 2049);
  // The status and content type claim a picture, so it is the body that fails to decode.
  http_.answer("/junk.png", Answer{200, "not a picture at all", "image/png"});
  serve_picture("/ok.png");
  load({loader_object(), icon_object("Huge", 1), icon_object("Missing", 2), icon_object("Junk", 3),
        icon_object("Ok", 4)});
  advance_to(3);
  for (const char* name : {"Huge", "Missing", "Junk"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(visible(name));
  }
  EXPECT_TRUE(visible("Ok"));
  // The looks at 0.5, 1.5 and 2.5 s have passed by now, and none of them asked for the picture
  // again.
  EXPECT_EQ(http_.hits("/huge.png"), 1) << "no retry";
}

TEST_F(IconTest, DisablingAnIconWhilePollingEndsItAndEnablingStartsAfresh) {
  serve_feed(json::array({record(1, http_.url("/one.png"))}));
  // Held so that the look at 0.5 s finds nothing and the icon is still polling when it is
  // disabled.
  serve_picture("/one.png", /*held=*/true);
  // The icon sits under a parent, so it is disabled through its hierarchy while its own active
  // flag stays on. The loader is outside that parent and keeps running.
  load({loader_object(),
        {{"name", "Placement"},
         {"components", json::array()},
         {"children", {icon_object("Icon", 1)}}}});
  advance_to(1);
  object("Placement").set_active(false);
  http_.release();
  // Passes 1.5 and 2.5 s, when a polling icon would have looked and found the picture ready.
  advance_to(3);
  EXPECT_TRUE(feed().fetchedAds[0].ready);
  EXPECT_FALSE(icon("Icon").showingAd) << "no look while the element is off";
  object("Placement").set_active(true);  // at 3 s: looks at 3.5, 4.5 ...
  advance_to(3.45);
  // The picture has long been ready, so this shows that enabling waits its 0.5 s again instead of
  // looking at once.
  EXPECT_FALSE(visible("Icon"));
  advance_to(3.55);
  EXPECT_TRUE(visible("Icon"));
}

}  // namespace
