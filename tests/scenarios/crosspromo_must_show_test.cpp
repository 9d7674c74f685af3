// The lobby's cross-promotion icons through cafe-sim, with the feed and its pictures served over
// loopback HTTP: the icons appear once the feed and pictures arrive and a click opens the store
// page of the icon's own record; a hostile server (a body that is not JSON, a body far over the
// size cap, a picture link to a local file, a bundle id that tries to add to the store address)
// leaves the game running and shows nothing from the bad records.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/scenarios/sim_client.hpp"
#include "tests/support/pictures.hpp"

namespace {

using nlohmann::json;

// Serves the feed's answers in turn (the last one from then on) and any picture path.
class FeedServer {
 public:
  FeedServer() {
    server_.set_keep_alive_max_count(1);
    server_.Get("/feed.json", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::size_t i = std::min(feed_requests_++, answers_.size() - 1);
      res.set_content(answers_[i], "application/json");
    });
    server_.Get(R"(/(\w+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      pictures_.push_back(req.matches[1]);
      res.set_content(cafe_test::solid_png(16, 16), "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FeedServer() {
    server_.stop();
    thread_.join();
  }
  // The feed's answers in turn; the last one is given from then on.
  void answer_feed_with(std::vector<std::string> answers) {
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::size_t feed_requests() {
    std::lock_guard lock(mutex_);
    return feed_requests_;
  }
  std::vector<std::string> pictures() {
    std::lock_guard lock(mutex_);
    return pictures_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> answers_;
  std::size_t feed_requests_ = 0;
  std::vector<std::string> pictures_;
};

json record(int id, const std::string& bundle, const std::string& picture) {
  return {{"id", id},       {"bundle_id", bundle},   {"image_url", "unused"},
          {"active", true}, {"image_link", picture}, {"hit_link", ""}};
}

cafe_test::SimClient::Options options_for(const FeedServer& server) {
  cafe_test::SimClient::Options o;
  o.settings_json = json{{"fetchURL", server.url("/feed.json")}}.dump();
  return o;
}

bool shown(cafe_test::SimClient& sim, const std::string& icon) {
  json r = sim.get(icon);
  return r.value("image_enabled", false) && r.value("active", false);
}

// Plays half-second steps until `done`, for at most `game_seconds`. Transfers are answered on
// the frames' clock, so no real time needs to pass between steps.
template <class Done>
bool play_until(cafe_test::SimClient& sim, double game_seconds, Done done) {
  for (double t = 0; t < game_seconds; t += 0.5) {
    if (done()) return true;
    sim.seconds(0.5);
  }
  return done();
}

void into_the_lobby(cafe_test::SimClient& sim) {
  sim.seconds(2.1);
  ASSERT_TRUE(sim.press("MainMenuGame.OnAccept").value("ok", false));
  ASSERT_TRUE(sim.until_active("LobbyPanel", true, 5).value("ok", false));
}

std::vector<std::string> opened(cafe_test::SimClient& sim, std::uint64_t since) {
  std::vector<std::string> urls;
  for (auto& e : sim.events_of("url", since)) urls.push_back(e.value("url", ""));
  return urls;
}

TEST(CrossPromoMustShow, LobbyIconsAppearWithTheirPicturesAndOpenTheirOwnStorePage) {
  FeedServer server;
  server.answer_feed_with({json::array({record(1, "com.example.first", server.url("/one.png")),
                                        record(2, "com.example.second", server.url("/two.png"))})
                               .dump()});
  // Every transfer takes 3 s of game time: the lobby opens before the feed has arrived.
  auto options = options_for(server);
  options.extra_args = {"--net-latency", "3000"};
  cafe_test::SimClient sim(options);
  into_the_lobby(sim);
  EXPECT_FALSE(shown(sim, "MenuIconAd1"));
  ASSERT_TRUE(play_until(sim, 20, [&] {
    return shown(sim, "MenuIconAd1") && shown(sim, "MenuIconAd2");
  })) << sim.get("MenuIconAd1").dump();
  EXPECT_NE(sim.get("MenuIconAd1")["sprite"], sim.get("MenuIconAd2")["sprite"]);
  EXPECT_EQ(server.feed_requests(), 1u) << "the feed is fetched once per run";

  const std::uint64_t before = sim.events()["next"].get<std::uint64_t>();
  ASSERT_TRUE(sim.click("MenuIconAd2").value("ok", false));
  EXPECT_EQ(
      opened(sim, before),
      std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.second"});
  bool event_sent = false;
  for (auto& e : sim.events_of("analytics", before))
    event_sent = event_sent || e.dump().find("IconAdClick") != std::string::npos;
  EXPECT_TRUE(event_sent);
  EXPECT_EQ(sim.quit(), 0);
}

TEST(CrossPromoMustShow, AHostileFeedLeavesTheGameRunningWithNoIconFromItsBadRecords) {
  FeedServer server;
  server.answer_feed_with({
      "{\"id\": 1, \"bundle_id\": \"not an array\"",  // cut off: not JSON
      "[" + std::string(2 * 1024 * 1024, ' ') + "]",  // over the feed's size cap
      json::array({record(1, "com.example.local", "file:///etc/passwd"),
                   record(2, "com.evil&id=com.other#top", server.url("/two.png"))})
          .dump(),
  });
  cafe_test::SimClient sim(options_for(server));
  into_the_lobby(sim);
  // Two failed attempts wait 1 s and 2 s before the third fetch; then the picture of record 2.
  ASSERT_TRUE(play_until(sim, 30, [&] { return shown(sim, "MenuIconAd2"); })) << sim.stderr_text();
  EXPECT_EQ(server.feed_requests(), 3u);
  sim.seconds(3);
  EXPECT_FALSE(shown(sim, "MenuIconAd1")) << "a record whose picture is a local file never shows";
  EXPECT_EQ(server.pictures(), std::vector<std::string>{"two"});
  for (auto& e : sim.events_of("http"))
    EXPECT_EQ(e.value("url", "").rfind("http://127.0.0.1:", 0), 0u) << e.dump();

  // The bundle id stays one query value: its & and # cannot add a parameter or a fragment.
  const std::uint64_t before = sim.events()["next"].get<std::uint64_t>();
  ASSERT_TRUE(sim.click("MenuIconAd2").value("ok", false));
  EXPECT_EQ(opened(sim, before),
            std::vector<std::string>{
                "https://play.google.com/store/apps/details?id=com.evil%26id%3Dcom.other%23top"});
  // The game goes on: the lobby still answers its buttons.
  ASSERT_TRUE(sim.press("MainMenuGame.PlayButtonClicked_Func").value("ok", false));
  EXPECT_TRUE(sim.until_scene("Scooter Selection", 10).value("ok", false));
  EXPECT_EQ(sim.quit(), 0);
}

}  // namespace
