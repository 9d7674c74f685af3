// The request lines the fuzzer kept (fuzz/corpus/request), replayed through a whole session of
// the shipped game: each is answered with one reply line that says ok or why not, and the run
// still answers the next request. The fuzz target checks only the parser and the readers; this
// sends the same lines on to the command handlers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/session_fixture.hpp"

namespace {

TEST(RequestCorpus, EveryKeptLineIsAnsweredAndTheRunGoesOn) {
  game_test::FreshSession fresh("request-corpus");
  runner::Session& session = fresh.session();
  int lines = 0;
  for (const auto& entry : std::filesystem::directory_iterator("fuzz/corpus/request")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const nlohmann::json reply = session.handle_line(line);
    ASSERT_TRUE(reply.contains("ok")) << reply.dump();
    if (reply["ok"] == false) {
      EXPECT_FALSE(reply.value("error", "").empty()) << reply.dump();
    }
    EXPECT_EQ(runner::reply_line(reply).find('\n'), std::string::npos);
    EXPECT_EQ(session.handle_line(R"({"cmd":"scene"})")["ok"], true);
    ++lines;
  }
  EXPECT_GT(lines, 0) << "no kept request lines";
}

}  // namespace
