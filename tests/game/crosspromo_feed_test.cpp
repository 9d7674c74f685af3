// The cross-promotion feed: reading the body, and the loader fetching it over real HTTP once per
// run with growing waits between failed attempts.
#include <gtest/gtest.h>

#include "game/crosspromo/IconAd.hpp"
#include "tests/game/crosspromo_fixture.hpp"

namespace {

using crosspromo_test::Answer;
using crosspromo_test::CrossPromoTest;
using crosspromo_test::icon_object;
using crosspromo_test::loader_object;
using crosspromo_test::record;
using nlohmann::json;

// Keeps the order of the records, so comparing the result checks feed order as well as content.
std::vector<int> ids_of(const std::vector<IconAd>& records) {
  std::vector<int> ids;
  for (auto& r : records) ids.push_back(r.id);
  return ids;
}

// There are two grades of failure. A field of the wrong type or range drops its own record and
// leaves ok true: 2147483648 is one past the largest 32-bit int and is skipped, while -2147483648
// just fits and is kept. A fault in the structure fails the whole body and keeps nothing, so a
// valid first record followed by "x" still gives no ids.
TEST(IconAdFeedParse, BodiesAreReadAsAJsonArrayOfObjectsInFeedOrder) {
  struct Case {
    const char* name;
    std::string body;
    bool ok;
    std::vector<int> ids;
    // Rows that leave this out expect no skipped record, which includes the bodies that fail as a
    // whole.
    std::size_t skipped = 0;
  } cases[] = {
      {"compact", R"([{"id":4},{"id":2}])", true, {4, 2}},
      {"spaces and line breaks", "[\n  { \"id\" : 4 } ,\n  { \"id\" : 2 }\n]\n", true, {4, 2}},
      {"braces inside strings", R"([{"id":1,"bundle_id":"a}b{"},{"id":2}])", true, {1, 2}},
      {"empty list", "[]", true, {}},
      {"other keys ignored, nested or not",
       R"([{"id":3,"extra":{"x":[1,{"y":2}]},"n":1.5}])",
       true,
       {3}},
      {"wrong-typed id skips only that record", R"([{"id":"5"},{"id":6}])", true, {6}, 1},
      {"id beyond 32 bits", R"([{"id":2147483648},{"id":-2147483648}])", true, {INT32_MIN}, 1},
      {"fractional id", R"([{"id":1.5}])", true, {}, 1},
      {"active as text", R"([{"id":1,"active":"true"}])", true, {}, 1},
      {"link as number", R"([{"id":1,"image_link":7}])", true, {}, 1},
      {"not an array", R"({"id":1})", false, {}},
      {"array of non-objects", "[1,2]", false, {}},
      {"one element not an object", R"([{"id":1},"x"])", false, {}},
      {"cut off", R"([{"id":1},{"id":2)", false, {}},
      {"empty body", "", false, {}},
      {"trailing garbage", R"([{"id":1}]x)", false, {}},
      {"invalid UTF-8 in a string", "[{\"bundle_id\":\"\xff\"}]", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FeedParse feed = ParseIconAdFeed(c.body);
    EXPECT_EQ(feed.ok, c.ok) << feed.error;
    EXPECT_EQ(ids_of(feed.records), c.ids);
    EXPECT_EQ(feed.skipped.size(), c.skipped);
    if (!c.ok) {
      EXPECT_FALSE(feed.error.empty());
    }
  }
}

// Covers three kinds of text: a full record with its keys out of order and a brace inside a
// string, records whose keys are absent or null, and text that is not exactly one JSON object.
TEST(IconAdFeedParse, RecordsMapByNameAndAbsentKeysKeepDefaults) {
  auto full = IconAd::CreateIconFromJSON(
      R"({"hit_link":"http://h/x","image_link":"http://i/p.png","active":true,
          "image_url":"u","bundle_id":"com.a}b","id":-7})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->id, -7);
  EXPECT_EQ(full->bundle_id, "com.a}b");
  EXPECT_EQ(full->image_url, "u");
  EXPECT_TRUE(full->active);
  EXPECT_EQ(full->image_link, "http://i/p.png");
  EXPECT_EQ(full->hit_link, "http://h/x");
  // The picture state does not come from the JSON: a parsed record starts without a sprite and
  // becomes ready once the loader has its picture.
  EXPECT_FALSE(full->ready);
  EXPECT_FALSE(full->spriteRunTime);

  // An explicit null counts as an absent key and leaves the default, unlike a value of the wrong
  // type, which makes the feed skip the record.
  for (const char* text : {"{}", R"({"id":null,"bundle_id":null,"active":null})"}) {
    SCOPED_TRACE(text);
    auto empty = IconAd::CreateIconFromJSON(text);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->id, 0);
    EXPECT_EQ(empty->bundle_id, "");
    EXPECT_FALSE(empty->active);
    EXPECT_EQ(empty->image_link, "");
  }
  // "[]" is valid JSON but no object, and the last text has one closing brace too many. Each must
  // give no record and a reason.
  for (const char* text : {"", "[]", "{\"id\":1", "{\"id\":1}}"}) {
    SCOPED_TRACE(text);
    std::string why;
    EXPECT_FALSE(IconAd::CreateIconFromJSON(text, &why));
    EXPECT_FALSE(why.empty());
  }
}

// Letters, digits and . _ - ~ pass unchanged; other characters are encoded byte by byte. The two
// UTF-8 bytes of an accented e therefore become %C3%A9, and a space becomes %20, not a plus sign.
// Without this, the & in "a&b" would end the id value early.
TEST(IconAdStoreAddress, BundleIdIsPercentEncodedAsAQueryValue) {
  struct Case {
    std::string bundle, expected_query;
  } cases[] = {
      {"com.quillon.game_2-x~", "com.quillon.game_2-x~"},
      {"a&b#c d", "a%26b%23c%20d"},
      {"x=1?y/z%", "x%3D1%3Fy%2Fz%25"},
      {"\xc3\xa9\n\"", "%C3%A9%0A%22"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundle);
    EXPECT_EQ(IconAd::StoreAddress("store.example.test", c.bundle),
              "https://store.example.test/store/apps/details?id=" + c.expected_query);
  }
}

// ---- the loader over HTTP ----

class FeedLoaderTest : public CrossPromoTest {};

// Loading goes in stages: load() starts the request, the first step brings the list, and the
// second brings the pictures. Code that reads fetchedAds must therefore check ready before using a
// sprite.
TEST_F(FeedLoaderTest, TwoRecordsAreListedInFeedOrderAndTheirPicturesArrive) {
  serve_feed(json::array({record(9, http_.url("/nine.png")), record(4, http_.url("/four.png"))}));
  // The pictures have different sizes, 12 and 5, so a picture stored with the wrong record would
  // show in the width check.
  serve_picture("/nine.png", false, 12);
  serve_picture("/four.png", false, 5);
  load({loader_object()});
  EXPECT_FALSE(feed().adsFetched) << "the answer arrives in a later frame";
  step();
  EXPECT_TRUE(feed().adsFetched);
  ASSERT_EQ(ids_of(feed().fetchedAds), (std::vector<int>{9, 4}));
  EXPECT_EQ(feed().fetchedAds[0].bundle_id, "com.example.app9");
  EXPECT_FALSE(feed().fetchedAds[0].ready) << "adsFetched comes before any picture";
  step();
  for (auto& [position, size] : {std::pair{0, 12}, std::pair{1, 5}}) {
    const IconAd& ad = feed().fetchedAds[static_cast<std::size_t>(position)];
    ASSERT_TRUE(ad.ready);
    ASSERT_TRUE(ad.spriteRunTime);
    // The sprite and the record share one texture object, and the sprite covers all of it: origin
    // 0, size equal to the picture, pivot in the middle.
    EXPECT_EQ(ad.spriteRunTime->texture, ad.myTexture);
    EXPECT_EQ(ad.myTexture->width, size);
    EXPECT_EQ(ad.spriteRunTime->rect_origin, glm::vec2(0.0f));
    EXPECT_EQ(ad.spriteRunTime->rect_size, glm::vec2(static_cast<float>(size)));
    EXPECT_EQ(ad.spriteRunTime->pivot, glm::vec2(0.5f));
    EXPECT_EQ(ad.spriteRunTime->pixels_per_unit, 100.0f);
  }
  advance_to(30);
  EXPECT_EQ(http_.hits("/feed"), 1) << "the feed is fetched once";
}

TEST_F(FeedLoaderTest, AnEmptyFeedIsFetchedAndNothingShows) {
  serve_feed(json::array());
  load({loader_object(), icon_object("Icon", 0)});
  // Five seconds leave time for a repeated request or a late icon; an empty array counts as a
  // successful fetch and must not start the retries.
  advance_to(5);
  EXPECT_TRUE(feed().adsFetched);
  EXPECT_TRUE(feed().fetchedAds.empty());
  EXPECT_FALSE(visible("Icon"));
  EXPECT_EQ(http_.hits("/feed"), 1);
}

TEST_F(FeedLoaderTest, AnInactiveRecordIsListedAndDownloadedButNeverShown) {
  serve_feed(json::array({record(1, http_.url("/one.png"), /*active=*/false)}));
  serve_picture("/one.png");
  load({loader_object(), icon_object("Icon", 1)});
  advance_to(4);
  ASSERT_EQ(feed().fetchedAds.size(), 1u);
  // The picture is there, so active being false is what keeps the icon hidden, not a failed
  // download.
  EXPECT_TRUE(feed().fetchedAds[0].ready);
  EXPECT_EQ(http_.hits("/one.png"), 1);
  EXPECT_FALSE(visible("Icon"));
  EXPECT_FALSE(icon("Icon").showingAd);
}

// The server gives its answers in order, 404 to the first request and the feed to the second.
TEST_F(FeedLoaderTest, A404IsTriedAgainAfterTheFirstWaitThenTheFeedArrives) {
  http_.answer("/feed",
               std::vector<Answer>{{404, "nope"},
                                   {200, json::array({record(1, http_.url("/one.png"))}).dump()}});
  serve_picture("/one.png");
  load({loader_object(), icon_object("Icon", 1)});
  advance_to(0.95);
  EXPECT_EQ(http_.hits("/feed"), 1) << "no new request at once";
  EXPECT_FALSE(feed().adsFetched);
  // waitTime holds the length in seconds of the wait now running. It grows when that wait ends, so
  // it reads 2 after the second attempt even though that attempt succeeds.
  EXPECT_EQ(feed().waitTime, 1);
  advance_to(1.1);
  EXPECT_EQ(http_.hits("/feed"), 2);
  EXPECT_EQ(feed().waitTime, 2);
  EXPECT_TRUE(feed().adsFetched);
  EXPECT_EQ(transfers("get"), (std::vector<std::string>{http_.url("/feed"), http_.url("/feed")}));
  advance_to(1.6);
  EXPECT_TRUE(visible("Icon"));
}

// Every kind of failed attempt waits like the offline path: 1 s, then 2 s, then 3 s ...
struct FailedAnswer {
  // Becomes the last part of the test's name, for which GoogleTest accepts letters, digits and
  // underscores but no spaces.
  const char* name;
  Answer answer;
};
class FailedAttemptTest : public CrossPromoTest,
                          public ::testing::WithParamInterface<FailedAnswer> {};

// Each pair of looks brackets one retry by 0.1 s: the count must be unchanged just before it and
// one higher just after. This catches a retry that comes early as well as one that comes late.
TEST_P(FailedAttemptTest, WaitsGrowBetweenAttemptsAndNoRecordIsKept) {
  http_.answer("/feed", GetParam().answer);
  load({loader_object()});
  // Attempts at 0, 1, 3 and 6 s.
  struct Look {
    double at;
    int hits;
  } looks[] = {{0.9, 1}, {1.1, 2}, {2.9, 2}, {3.1, 3}, {5.9, 3}, {6.1, 4}};
  for (const auto& look : looks) {
    advance_to(look.at);
    EXPECT_EQ(http_.hits("/feed"), look.hits) << "at " << look.at << " s";
  }
  EXPECT_FALSE(feed().adsFetched);
  EXPECT_TRUE(feed().fetchedAds.empty());
  // Waits of 1, 2 and 3 s led to the attempts at 1, 3 and 6 s; the wait after the fourth attempt
  // is 4 s.
  EXPECT_EQ(feed().waitTime, 4);
  bool warned = false;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test.
  for (auto& line : log_lines()) warned |= line.rfind("Icon ad feed", 0) == 0;
  EXPECT_TRUE(warned);
}

// Several rows fail for one reason alone. The 500 answer carries a valid empty list, so its status
// decides. The last body is also a valid empty array, but its 1,048,576 spaces and two brackets
// make 1,048,578 bytes, two over one mebibyte.
INSTANTIATE_TEST_SUITE_P(
    , FailedAttemptTest,
    ::testing::Values(FailedAnswer{"ServerError", {500, "[]"}},
                      FailedAnswer{"NoContent", {204, ""}},
                      FailedAnswer{"NotJson", {200, "<html>maintenance</html>"}},
                      FailedAnswer{"NotAnArray", {200, R"({"id":1,"active":true})"}},
                      FailedAnswer{"ElementNotAnObject", {200, R"([{"id":1,"active":true},[2]])"}},
                      FailedAnswer{"BodyOverOneMebibyte",
                                   {200, "[" + std::string(std::size_t{1} << 20, ' ') + "]"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The server has a good feed ready the whole time, so zero hits show that the loader itself holds
// back while offline.
TEST_F(FeedLoaderTest, OfflineAttemptsWaitOneToTenSecondsThenTenEach) {
  engine().set_reachability(engine::Reachability::NotReachable);
  serve_feed(json::array({record(1, http_.url("/one.png"))}));
  serve_picture("/one.png");
  load({loader_object()});
  // Attempt k waits k seconds up to 10: they end at 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 65, 75.
  const double ends[] = {1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 65, 75};
  int expected_wait = 1;
  for (double end : ends) {
    // Looking 0.05 s before and after each end pins the moment waitTime changes. The first ten
    // waits add up to 55 s, and from then on the value stays at 10.
    advance_to(end - 0.05);
    EXPECT_EQ(feed().waitTime, expected_wait) << "before " << end << " s";
    advance_to(end + 0.05);
    expected_wait = std::min(expected_wait + 1, 10);
    EXPECT_EQ(feed().waitTime, expected_wait) << "after " << end << " s";
  }
  EXPECT_EQ(http_.hits("/feed"), 0);
  EXPECT_TRUE(transfers("get").empty()) << "offline attempts send nothing";
  // Back online: the attempt that ends at 85 s fetches.
  engine().set_reachability(engine::Reachability::LocalArea);
  // Coming back online does not cut the running wait short: it began at 75 s and lasts its full 10
  // s, so nothing is sent before 85 s.
  advance_to(84.9);
  EXPECT_EQ(http_.hits("/feed"), 0);
  advance_to(85.1);
  EXPECT_EQ(http_.hits("/feed"), 1);
  EXPECT_TRUE(feed().adsFetched);
}

// The loader outlives scene loads while the menu brings its own copy each time. The newcomer must
// give its placements to the survivor before it goes, or the survivor would be left with objects
// of the unloaded menu.
TEST_F(FeedLoaderTest, ASecondLoaderDestroysItselfAndHandsOverItsPlacements) {
  serve_feed(json::array({record(1, http_.url("/one.png"))}));
  serve_picture("/one.png");
  std::vector<json> menu = {loader_object({"Placement"}),
                            {{"name", "Placement"}, {"components", json::array()}}};
  load(menu);
  step(2);
  // The address is kept to prove that the loader found after the second load is the very same
  // component, not an equal new one.
  ServerIconAD* first = &feed();
  EXPECT_TRUE(first->object().survives_loads());
  load(menu);  // the menu again: a new copy of the loader and of the placement
  step();
  EXPECT_EQ(&feed(), first);
  // Counted over all objects, since feed() hands back a single loader and would not reveal a
  // second one.
  int loaders = 0;
  engine().for_each_object(
      [&](engine::SceneObject& o) { loaders += o.get_component<ServerIconAD>() != nullptr; });
  EXPECT_EQ(loaders, 1) << "the second copy's object is gone";
  EXPECT_EQ(http_.hits("/feed"), 1) << "the second copy fetches nothing";
  EXPECT_EQ(feed().fetchedAds.size(), 1u);
  // The loader that stays switches the new menu's placement, not the unloaded one.
  ASSERT_EQ(feed().iconsPlacements.size(), 1u);
  ASSERT_TRUE(feed().iconsPlacements[0]);
  // Switching through the survivor and then looking the object up by name shows that the slot
  // refers to the placement now in the scene.
  feed().DisableMenuIconAd();
  EXPECT_FALSE(object("Placement").active_self());
}

// The rows run in order on one loader, and each starts from the state the last one left. The menu
// operations switch P0 and P1, the popup operations P2: after both are disabled, enabling the
// popup brings back P2 alone, and enabling the menu then restores the other two.
TEST_F(FeedLoaderTest, PlacementOperationsSwitchTheirOwnElements) {
  serve_feed(json::array());
  std::vector<json> objects = {loader_object({"P0", "P1", "P2"})};
  for (const char* name : {"P0", "P1", "P2"})
    objects.push_back({{"name", name}, {"components", json::array()}});
  load(objects);
  struct Case {
    // A pointer to a member function, called on the loader in the loop, so that each operation is
    // one row of the table.
    void (ServerIconAD::*op)();
    std::vector<bool> active;  // P0, P1, P2 afterwards
  } cases[] = {
      {&ServerIconAD::DisableMenuIconAd, {false, false, true}},
      {&ServerIconAD::DisablePopupIconAd, {false, false, false}},
      {&ServerIconAD::EnablePopupIconAd, {false, false, true}},
      {&ServerIconAD::EnableMenuIconAd, {true, true, true}},
  };
  for (const auto& c : cases) {
    (feed().*c.op)();
    // All three placements are compared after every operation, which also catches one that touches
    // an element outside its own group.
    EXPECT_EQ((std::vector<bool>{object("P0").active_self(), object("P1").active_self(),
                                 object("P2").active_self()}),
              c.active);
  }
}

}  // namespace
