// The feed's budget, each case a row: at most kMaxFeedRecords records are read (the rest ignored
// with one log line), a picture larger than the kept size arrives scaled down, and the pictures
// alive at once stay within the service's budget, which gives bytes back when a picture is freed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/crosspromo/IconAd.hpp"
#include "tests/game/crosspromo_fixture.hpp"

namespace {

using crosspromo_test::CrossPromoTest;
using crosspromo_test::loader_object;
using crosspromo_test::record;
using nlohmann::json;

class FeedBudgetTest : public CrossPromoTest {
 protected:
  int lines_with(const std::string& text) const {
    return static_cast<int>(
        std::count_if(log_lines().begin(), log_lines().end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
};

TEST_F(FeedBudgetTest, AFeedOfAnyLengthListsAtMostTheBoundAndSaysOnceWhatItIgnored) {
  struct Case {
    const char* name;
    int records;
    std::size_t listed;
    const char* ignored_line;  // null: no line
    bool with_pictures;        // else the records name no picture, and nothing is downloaded
  } cases[] = {
      {"400 records", 400, 64, "336 records past the first 64 ignored", false},
      {"exactly the bound", 64, 64, nullptr, false},
      {"one past the bound", 65, 64, "1 records past the first 64 ignored", false},
      {"a few", 3, 3, nullptr, true},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    const std::string picture = "/one" + std::to_string(row++) + ".png";
    json records = json::array();
    for (int i = 0; i < c.records; ++i)
      records.push_back(record(i, c.with_pictures ? http_.url(picture) : ""));
    serve_feed(records);
    serve_picture(picture);
    load({loader_object()}, std::string("Menu ") + c.name);
    step(3);
    EXPECT_EQ(feed().fetchedAds.size(), c.listed);
    if (c.with_pictures) {
      EXPECT_EQ(http_.hits(picture), static_cast<int>(c.listed))
          << "one download per listed record";
    }
    EXPECT_EQ(lines_with("records past the first"), c.ignored_line ? 1 : 0);
    if (c.ignored_line) {
      EXPECT_EQ(lines_with(c.ignored_line), 1);
    }
    engine().destroy(feed().object());  // the loader survives loads; the next row starts afresh
    step();
  }
}

TEST_F(FeedBudgetTest, PicturesAreScaledDownToTheKeptSizeAndHeldWithinTheBudget) {
  auto& net = engine().network();
  struct Case {
    const char* name;
    int side;       // a square PNG of this side
    int kept_side;  // what arrives
  } cases[] = {
      {"a 2048 x 2048 picture", 2048, 512},
      {"just past the kept size", 513, 512},
      {"at the kept size", 512, 512},
      {"a small icon", 8, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/side" + std::to_string(c.side) + ".png";
    serve_picture(path, false, c.side);
    auto request = net.get_picture(http_.url(path));
    step(2);
    ASSERT_TRUE(request->ok()) << request->error;
    EXPECT_EQ(request->texture->width, c.kept_side);
    EXPECT_EQ(request->texture->height, c.kept_side);
    EXPECT_EQ(request->texture->pixels.size(),
              static_cast<std::size_t>(c.kept_side) * c.kept_side * 4);
  }

  // A budget of two kept pictures: the third is refused until one of the first two is freed.
  net.set_picture_budget(2 * 512 * 512 * 4);
  serve_picture("/big.png", false, 1024);
  std::vector<engine::PictureRequest> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(net.get_picture(http_.url("/big.png")));
    step(2);
  }
  EXPECT_TRUE(held[0]->ok());
  EXPECT_TRUE(held[1]->ok());
  EXPECT_FALSE(held[2]->ok());
  EXPECT_TRUE(held[2]->picture_error);
  EXPECT_THAT(held[2]->error, ::testing::HasSubstr("the pictures held already take"));
  EXPECT_EQ(net.picture_bytes_held(), 2u * 512 * 512 * 4);
  held.erase(held.begin());  // the only holder of the first picture lets it go
  EXPECT_EQ(net.picture_bytes_held(), 1u * 512 * 512 * 4) << "a freed picture gives its bytes back";
  auto again = net.get_picture(http_.url("/big.png"));
  step(2);
  EXPECT_TRUE(again->ok()) << again->error;
}

// Scaling keeps what the picture shows: a picture of one colour stays that colour, and a picture
// half black, half white becomes the same halves.
TEST(FitPicture, AveragesThePixelsEachNewPixelCovers) {
  auto picture = std::make_shared<engine::Texture>();
  picture->width = 4;
  picture->height = 2;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      std::uint8_t v = x < 2 ? 0 : 200;
      picture->pixels.insert(picture->pixels.end(), {v, v, v, 255});
    }
  auto fitted = engine::fit_picture(picture, 2, 2);
  ASSERT_EQ(fitted->width, 2);
  ASSERT_EQ(fitted->height, 1);
  EXPECT_EQ((std::vector<int>(fitted->pixels.begin(), fitted->pixels.end())),
            (std::vector<int>{0, 0, 0, 255, 200, 200, 200, 255}));
  EXPECT_EQ(engine::fit_picture(picture, 4, 2), picture) << "a picture that fits is kept as it is";
}

}  // namespace
