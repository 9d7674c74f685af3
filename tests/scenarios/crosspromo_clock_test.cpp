// Transfers answered on the frames' clock: a scripted run against the sample feed server sees
// the feed and its icons at the same frames every time, and a slow server costs no game time, so
// a script needs no pauses between its steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scenarios/sim_client.hpp"
#include "tools/feed-server/feed_server.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A data folder whose player has answered the consent screen, so a run opens on the lobby and
// its icons without any button press.
class ConsentedFolder {
 public:
  ConsentedFolder() {
    cafe_test::SimClient::Options o;
    o.data = seed_.path();
    cafe_test::SimClient sim(o);
    sim.seconds(2.1);
    EXPECT_TRUE(cafe_test::ok(sim.press("MainMenuGame.OnAccept")));
    EXPECT_EQ(sim.quit(), 0);
  }
  // A fresh copy for one run, so every run starts from the same store.
  fs::path copy(const cafe_test::TempFolder& into) const {
    const fs::path folder = into.path() / "data";
    fs::copy(seed_.path(), folder, fs::copy_options::recursive);
    return folder;
  }

 private:
  cafe_test::TempFolder seed_;
};

struct ScriptedRun {
  int icons_frame = -1;  // the first frame after which both lobby icons show
  std::string trace;     // every event of the run, one JSON line each
};

// Plays a script of tenth-of-a-second steps, reading the icons after each, against `feed_url`.
ScriptedRun play_script(const ConsentedFolder& consented, const std::string& feed_url) {
  cafe_test::TempFolder run_folder;
  const fs::path trace = run_folder.path() / "trace.jsonl";
  const fs::path settings = run_folder.write("settings.json", json{{"fetchURL", feed_url}}.dump());
  std::ostringstream script;
  for (int step = 0; step < 60; ++step) {
    script << R"({"cmd":"seconds","s":0.1})" << '\n';
    for (int icon = 1; icon <= 2; ++icon)
      script << R"({"cmd":"get","object":"MenuIconAd)" << icon << R"("})" << '\n';
  }
  script << R"({"cmd":"quit"})" << '\n';
  const cafe_test::SimResult result =
      cafe_test::run_sim({"--content", cafe_test::sim_content().string(), "--data",
                          consented.copy(run_folder).string(), "--settings", settings.string(),
                          "--trace", trace.string()},
                         script.str());
  EXPECT_EQ(result.exit_code, 0) << result.err;

  ScriptedRun run;
  std::istringstream replies(result.out);
  std::string line;
  int frame = 0, shown = 0;
  while (std::getline(replies, line)) {
    const json reply = json::parse(line, nullptr, false);
    if (reply.contains("frame")) {
      frame = reply["frame"].get<int>();
      shown = 0;
    } else if (reply.value("image_enabled", false) && ++shown == 2 && run.icons_frame < 0) {
      run.icons_frame = frame;
    }
  }
  std::ifstream in(trace);
  std::ostringstream events;
  events << in.rdbuf();
  run.trace = events.str();
  return run;
}

class CrossPromoOnTheFramesClock : public ::testing::Test {
 protected:
  static fs::path sample() { return cafe_test::sim_content() / "feed-sample"; }
  ConsentedFolder consented_;
};

TEST_F(CrossPromoOnTheFramesClock, AScriptSeesTheSampleFeedsIconsAtTheSameFrameWithTheSameTrace) {
  feed_server::Server server({.folder = sample()});
  const ScriptedRun first = play_script(consented_, server.feed_url());
  const ScriptedRun second = play_script(consented_, server.feed_url());
  ASSERT_GT(first.icons_frame, 0) << "the lobby's icons never showed";
  EXPECT_EQ(first.icons_frame, second.icons_frame);
  EXPECT_NE(first.trace.find("\"http_done\""), std::string::npos);
  EXPECT_EQ(first.trace, second.trace);
}

TEST_F(CrossPromoOnTheFramesClock, ASlowServerCostsNoGameTime) {
  feed_server::Server fast({.folder = sample()});
  const ScriptedRun quick = play_script(consented_, fast.feed_url());
  // Every answer, the feed's and each picture's, waits 2 s of real time.
  feed_server::Server slow({.folder = sample(), .delay_ms = 2000});
  const ScriptedRun first = play_script(consented_, slow.feed_url());
  const ScriptedRun second = play_script(consented_, slow.feed_url());
  ASSERT_GT(first.icons_frame, 0) << "the lobby's icons never showed";
  EXPECT_EQ(first.icons_frame, second.icons_frame);
  EXPECT_EQ(first.icons_frame, quick.icons_frame);
  EXPECT_EQ(first.trace, second.trace);
}

TEST_F(CrossPromoOnTheFramesClock, TheServersFailureCasesReachTheGameAsTheyWouldFromAnyServer) {
  struct Case {
    const char* name;
    feed_server::Options options;
  };
  const Case cases[] = {
      {"status 404", {.folder = sample(), .status = 404}},
      {"broken body", {.folder = sample(), .broken = true}},
  };
  for (const Case& c : cases) {
    feed_server::Server server(c.options);
    const ScriptedRun run = play_script(consented_, server.feed_url());
    EXPECT_EQ(run.icons_frame, -1) << c.name << ": no icon shows";
    EXPECT_NE(run.trace.find("http_done"), std::string::npos) << c.name;
  }
}

}  // namespace
