// The window's automation port against friendly, careless and hostile clients on 127.0.0.1.
// The port is served from this thread, frame by frame, as the window's loop does.
#include "apps/cafe/tools/automation_port.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/automation/session/runner.hpp"
#include "apps/cafe/input/input_holds.hpp"
#include "apps/cafe/input/player_input.hpp"
#include "platform/input/touch_input.hpp"
#include "tests/apps/app_content.hpp"
#include "tests/apps/port_client.hpp"

namespace {

using cafe_app::AutomationPort;
using cafe_test::PortClient;
using nlohmann::json;

// Nothing in this scene hides the title bar, so "until TitleBar is not active" is a wait that
// cannot come true. The tests use it to keep waits pending or to make them time out.
json menu_scene() {
  return json::parse(R"({
  "name": "MainMenu",
  "objects": [
    {"id": "Canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
    {"id": "TitleBar", "name": "TitleBar", "parent": "Canvas", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [0, 90]}}]}
  ]})");
}

// One frame at 60 per second. The session's step and the port are given the same time, so waits
// and the hello limit run on play time, not on the real clock.
constexpr double kFrame = 1.0 / 60.0;

// Runs the game and the port on the test's own thread, while clients are plain sockets read in
// between. Nothing is served unless pump() runs, which is why each exchange is a send, some frames
// and then a read.
class PortTest : public ::testing::Test {
 public:  // the table's rows drive the fixture
  void SetUp() override {
    content_ = std::make_unique<cafe_test::AppContent>(menu_scene());
    session_ = std::make_unique<runner::Session>(content_->options().run);
    cafe_app::LineServerLimits limits;
    // Small limits keep the tests short: four clients fill the port, and 64 KB of unread replies
    // is quickly reached.
    limits.max_clients = 4;
    limits.max_unsent = 64 * 1024;
    // Port 0 lets the system choose a free port, which clients learn from port_->port(). The port
    // works on *session_, so the session has to be made first and outlive it.
    port_ = std::make_unique<AutomationPort>(0, session_->options().data, *session_, limits);
  }
  // Reverse order of SetUp: the port refers to the session, and the session was built from the
  // content's options.
  void TearDown() override {
    port_.reset();
    session_.reset();
    content_.reset();
  }

  // Plays `frames` frames, serving the port after each as the window does.
  void pump(int frames = 1, double dt = kFrame) {
    // Stops early if the session has finished, so fewer frames than asked for may be played.
    for (int i = 0; i < frames && !session_->finished(); ++i) {
      // The step comes before serving, so a request that arrives in this round starts waiting
      // after this frame, and the next step is the first one counted for it.
      session_->step(dt);
      port_->serve(dt);
    }
  }
  // The client's next reply, playing up to `frames` frames for it.
  std::optional<json> reply(PortClient& c, int frames = 30) {
    // Reads without waiting before each frame, so no more frames are played than the reply needs.
    for (int i = 0; i < frames; ++i) {
      if (auto r = c.read(0)) return r;
      pump();
    }
    // A last short wait for bytes still on their way through the socket; no more frames are
    // played.
    return c.read(50);
  }
  std::unique_ptr<PortClient> greeted_client(int receive_buffer = 0) {
    auto c = std::make_unique<PortClient>(port_->port(), receive_buffer);
    c->send({{"cmd", "hello"}, {"token", port_->token()}});
    // The answer to hello is taken here, so the caller's next read gets the reply to its own
    // request.
    auto r = reply(*c);
    EXPECT_TRUE(r && (*r)["ok"] == true) << (r ? r->dump() : "no reply");
    return c;
  }
  // Asks the session directly instead of going through the port, so it works whatever a client has
  // done to its connection. A missing or non-numeric value counts as 0.
  int coins() {
    const json r = session_->handle({{"cmd", "pref"}, {"key", "Coins"}});
    return r.value("value", json()).is_number() ? r["value"].get<int>() : 0;
  }
  // The port still serves: a fresh client gets an answer.
  void expect_port_serves() {
    // Has to greet like any other client, so this also checks that a place is free and that the
    // token still works.
    auto c = greeted_client();
    c->send({{"cmd", "scene"}, {"id", "probe"}});
    auto r = reply(*c);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["id"], "probe");
    EXPECT_TRUE((*r)["ok"]);
  }

  std::unique_ptr<cafe_test::AppContent> content_;
  std::unique_ptr<runner::Session> session_;
  std::unique_ptr<AutomationPort> port_;
};

TEST_F(PortTest, TokenIsFreshAndReadableByTheOwnerOnly) {
  const auto file = session_->options().data / "automation.token";
  EXPECT_EQ(port_->token_file(), file);
  EXPECT_TRUE(port_->token_file_problem().empty()) << port_->token_file_problem();
  EXPECT_EQ(cafe_test::read_token(session_->options().data.string()), port_->token());
  EXPECT_EQ(port_->token().size(), 32u);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits; 0600 is read and write for the owner and nothing for group
  // or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(cafe_app::make_automation_token(), cafe_app::make_automation_token());
  // Destroying the port must also remove its file, so that no old token is left in the data
  // folder.
  port_.reset();
  EXPECT_FALSE(std::filesystem::exists(file)) << "the token ends with the port";
}

// Each row is a client; after it, the game must still play and the port still serve others.
TEST_F(PortTest, ClientsThatMisbehaveNeverReachTheGameOrHoldItUp) {
  struct Case {
    const char* name;
    std::function<void(PortTest&)> run;
  };
  // Rows that must be refused each try to store a number of their own, such as 999 or 998, so a
  // request that got through shows up in coins(). The newline ends the request.
  const auto set_coins = [](int value) {
    return json{{"cmd", "pref"}, {"key", "Coins"}, {"value", value}}.dump() + "\n";
  };
  // All rows share one port and one session, in this order, so a row must not leave behind clients
  // or waits that would disturb the next.
  const std::vector<Case> cases = {
      {"a request before hello closes the connection",
       [&](PortTest& t) {
         PortClient c(t.port_->port());
         c.send_raw(set_coins(999));
         auto r = t.reply(c);
         ASSERT_TRUE(r);
         EXPECT_FALSE((*r)["ok"]);
         EXPECT_EQ((*r)["code"], "not_greeted") << *r;
         // Two more frames let the port finish closing after its refusal has been sent.
         t.pump(2);
         EXPECT_TRUE(c.closed_by_port(200));
         EXPECT_NE(t.coins(), 999);
       }},
      {"a wrong token closes the connection and runs nothing after it",
       [&](PortTest& t) {
         PortClient c(t.port_->port());
         std::string wrong = t.port_->token();
         // Changes just the first character, to one that is sure to differ, so the length stays
         // right and the content alone is wrong.
         wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
         // Both lines go out in one piece, so the second may already be in the port's buffer when
         // the first is refused. It must be thrown away with the connection.
         c.send_raw(json{{"cmd", "hello"}, {"token", wrong}}.dump() + "\n" + set_coins(998));
         auto r = t.reply(c);
         ASSERT_TRUE(r);
         EXPECT_FALSE((*r)["ok"]);
         t.pump(2);
         EXPECT_TRUE(c.closed_by_port(200));
         EXPECT_NE(t.coins(), 998);
       }},
      {"a hello whose token is not text is refused",
       [&](PortTest& t) {
         PortClient c(t.port_->port());
         // The token is the JSON value true, not a string. The row checks that the connection
         // closes and that the coins request behind it does not run.
         c.send_raw(R"({"cmd":"hello","token":true})"
                    "\n" +
                    set_coins(997));
         t.pump(3);
         EXPECT_TRUE(c.closed_by_port(200));
         EXPECT_NE(t.coins(), 997);
       }},
      {"an HTTP post of JSON lines runs none of them",
       [&](PortTest& t) {
         PortClient c(t.port_->port());
         const std::string body = set_coins(996) + set_coins(995);
         // The first line the port sees is the HTTP request line, which is no hello. The
         // connection has to end there, before the body, whose two lines would be valid requests.
         c.send_raw(
             "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
             "Content-Length: " +
             std::to_string(body.size()) + "\r\n\r\n" + body);
         t.pump(3);
         EXPECT_TRUE(c.closed_by_port(200));
         EXPECT_NE(t.coins(), 996);
         EXPECT_NE(t.coins(), 995);
       }},
      {"a long first line without hello is cut off",
       [&](PortTest& t) {
         PortClient c(t.port_->port());
         // There is no newline, so the line is never complete; the bound has to act on bytes still
         // waiting for their end.
         c.send_raw(std::string(64 * 1024, 'x'));
         t.pump(3);
         EXPECT_TRUE(c.closed_by_port(200));
       }},
      {"a first line past the bound is refused however its bytes arrive",
       [&](PortTest& t) {
         // A good hello padded past 4 KB: whole in one piece, and a few bytes at a time.
         const std::string padded =
             json{{"cmd", "hello"}, {"token", t.port_->token()}, {"pad", std::string(8000, 'x')}}
                 .dump() +
             "\n";
         // The line is a little over 8000 bytes, so the second way sends 12 pieces and crosses
         // 4096 bytes with the sixth. Its token is right, so length is the one reason to refuse
         // it.
         for (const std::size_t piece : {padded.size(), std::size_t{700}}) {
           SCOPED_TRACE(piece);
           PortClient c(t.port_->port());
           for (std::size_t at = 0; at < padded.size(); at += piece) {
             c.send_raw(padded.substr(at, piece));
             t.pump(1);
           }
           t.pump(2);
           EXPECT_FALSE(c.read(50)) << "no reply to a line past the bound";
           EXPECT_TRUE(c.closed_by_port(200));
         }
       }},
      {"silent sockets held open and reopened never keep out a client with the token",
       [&](PortTest& t) {
         // Eight silent sockets against a limit of four clients, so they could fill the port twice
         // over.
         std::vector<std::unique_ptr<PortClient>> silent;
         for (int i = 0; i < 8; ++i)
           silent.push_back(std::make_unique<PortClient>(t.port_->port()));
         for (int round = 0; round < 10; ++round) {
           SCOPED_TRACE(round);
           t.pump(1);
           auto c = std::make_unique<PortClient>(t.port_->port());
           c->send({{"cmd", "hello"}, {"token", t.port_->token()}});
           // The silent ones come back as soon as they are closed, before the hello is served.
           for (auto& s : silent)
             if (s->closed_by_port(0)) s = std::make_unique<PortClient>(t.port_->port());
           auto r = t.reply(*c);
           ASSERT_TRUE(r) << "the client with the token was kept out";
           EXPECT_EQ((*r)["ok"], true) << *r;
           // A real request after the hello, to show that the client keeps its place and is not
           // pushed out by the sockets that came back.
           c->send({{"cmd", "scene"}, {"id", round}});
           r = t.reply(*c);
           ASSERT_TRUE(r);
           EXPECT_EQ((*r)["id"], round);
         }
       }},
      {"a silent connection is closed after the hello time",
       [&](PortTest& t) {
         PortClient c(t.port_->port());
         // Steps of 0.1 s pass the hello time without really waiting for it, and two extra steps
         // go 0.2 s beyond. The count follows the constant if that changes.
         t.pump(static_cast<int>(AutomationPort::kHelloSeconds * 10) + 2, 0.1);
         EXPECT_TRUE(c.closed_by_port(200));
       }},
      {"a client that never reads its replies is dropped, not waited for",
       [&](PortTest& t) {
         // With a small receive buffer the system takes in few replies, so the rest soon pile up
         // on the port's side.
         auto c = t.greeted_client(/*receive_buffer=*/4096);
         std::string burst;
         for (int i = 0; i < 3000; ++i)
           burst += R"({"cmd":"scene"})"
                    "\n";
         const long before = t.session_->engine().frame();
         // Sent in rounds, as a script keeps sending; none of the replies is read.
         int rounds = 0;
         // Ends as soon as the port has dropped the client; twenty rounds are the most it may
         // take.
         for (; rounds < 20 && t.port_->clients() > 0; ++rounds) {
           c->send_raw(burst);
           t.pump(15);
         }
         // Each finished round plays 15 frames, so the count must match exactly, including the
         // round in which the client was dropped.
         EXPECT_EQ(t.session_->engine().frame() - before, 15 * rounds) << "the game kept playing";
         EXPECT_EQ(t.port_->clients(), 0u);
       }},
      {"a wait of a client that left is never delivered to the next one",
       [&](PortTest& t) {
         {
           // The inner scope closes this client while both of its waits are pending: three frames
           // have not passed, and no scene is called "Nowhere".
           auto gone = t.greeted_client();
           gone->send({{"cmd", "frames"}, {"n", 3}, {"id", "gone"}});
           gone->send({{"cmd", "until"}, {"scene", "Nowhere"}, {"id", "gone"}});
           t.pump(1);
         }
         t.pump(1);
         EXPECT_EQ(t.port_->pending_waits(), 0u) << "the waits died with their client";
         auto next = t.greeted_client();
         // Five frames is longer than the three the departed client asked for, so a stray reply
         // would arrive first, with the id "gone".
         next->send({{"cmd", "frames"}, {"n", 5}, {"id", "next"}});
         auto r = t.reply(*next);
         ASSERT_TRUE(r);
         EXPECT_EQ((*r)["id"], "next");
         EXPECT_FALSE(next->read(100)) << "nothing else arrives";
       }},
      {"pending waits are capped per client and end with it",
       [&](PortTest& t) {
         auto c = t.greeted_client();
         std::string burst;
         for (int i = 0; i < 2000; ++i)
           burst += json{{"cmd", "until"},
                         {"object", "TitleBar"},
                         {"active", false},
                         {"timeout", 1000},
                         {"id", i}}
                        .dump() +
                    "\n";
         c->send_raw(burst);
         // Twelve frames are 0.2 s, far less than the timeout of 1000, so none of the accepted
         // waits can have ended by itself.
         t.pump(12);
         EXPECT_EQ(t.port_->pending_waits(), AutomationPort::kMaxWaitsPerClient);
         auto r = c->read(100);
         // Accepted waits have not been answered yet, so the first reply to arrive belongs to a
         // request beyond the cap.
         ASSERT_TRUE(r);
         EXPECT_FALSE((*r)["ok"]);
         EXPECT_EQ((*r)["code"], "too_many_waits") << *r;
         c->close();
         t.pump(2);
         EXPECT_EQ(t.port_->pending_waits(), 0u);
       }},
      {"text where a wait needs a number or a flag is refused, the game goes on",
       [&](PortTest& t) {
         auto c = t.greeted_client();
         // Covers wrong types, a missing condition, and numbers that are too large, negative or
         // fractional. The last one does not fit in 32 bits, so it must not be cut down to a
         // smaller count that would pass.
         const json bad[] = {
             {{"cmd", "until"}, {"object", "TitleBar"}, {"active", "no"}},
             {{"cmd", "until"}, {"object", "TitleBar"}, {"active", false}, {"timeout", "soon"}},
             {{"cmd", "until"}, {"scene", 5}},
             {{"cmd", "until"}},
             {{"cmd", "seconds"}, {"s", "1"}},
             {{"cmd", "seconds"}, {"s", 2e6}},
             // cafe-sim's bound: past it, however far under a million seconds.
             {{"cmd", "seconds"}, {"s", 200000}},
             {{"cmd", "until"}, {"object", "TitleBar"}, {"active", false}, {"timeout", 166667}},
             {{"cmd", "frames"}, {"n", -1}},
             {{"cmd", "frames"}, {"n", 1.5}},
             {{"cmd", "frames"}, {"n", 100000000000LL}},
         };
         for (const auto& request : bad) {
           // One connection sends every row, so a refusal must not close it.
           c->send(request);
           auto r = t.reply(*c);
           ASSERT_TRUE(r) << request.dump();
           EXPECT_FALSE((*r)["ok"]) << request.dump();
           EXPECT_EQ((*r)["code"], "bad_request") << request.dump() << " -> " << *r;
           EXPECT_TRUE((*r).contains("error")) << request.dump();
         }
         EXPECT_EQ(t.port_->pending_waits(), 0u);
         EXPECT_FALSE(t.session_->finished());
       }},
      {"connections beyond the limit are closed at once",
       [&](PortTest& t) {
         std::vector<std::unique_ptr<PortClient>> held;
         // These clients have greeted, so unlike the silent sockets above they may not be pushed
         // out for a newcomer.
         for (int i = 0; i < 4; ++i) held.push_back(t.greeted_client());
         PortClient extra(t.port_->port());
         t.pump(2);
         EXPECT_TRUE(extra.closed_by_port(200));
         // Frees all four places, and the frames after it let the port notice; otherwise the probe
         // that follows each row could not get in.
         held.clear();
         t.pump(2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed assertion inside a row leaves that row's function and not this loop, so the
    // remaining rows still run.
    c.run(*this);
    pump(2);
    EXPECT_FALSE(session_->finished());
    expect_port_serves();
    pump(2);
  }
}

// A data folder whose name is not UTF-8 (Latin-1 "café"): the refusal that names the token file
// still arrives, with the odd byte replaced, and the port goes on serving.
TEST_F(PortTest, ADataFolderNamedInAnotherEncodingStillGetsItsRefusal) {
  const auto folder = session_->options().data / "caf\xe9";
  // The new port is built before the old one is destroyed. They do not clash, since each has its
  // own folder and a port number chosen by the system.
  port_ = std::make_unique<AutomationPort>(0, folder, *session_);
  ASSERT_TRUE(port_->token_file_problem().empty()) << port_->token_file_problem();
  PortClient stranger(port_->port());
  stranger.send({{"cmd", "scene"}});
  auto r = reply(stranger);
  ASSERT_TRUE(r) << "no refusal arrived";
  EXPECT_EQ((*r)["code"], "not_greeted");
  // EF BF BD is the UTF-8 form of the replacement character U+FFFD. By default nlohmann's dump
  // throws on a byte like E9 that is not valid UTF-8, so the refusal has to be written with
  // replacement.
  EXPECT_NE((*r)["error"].get<std::string>().find("caf\xef\xbf\xbd"), std::string::npos) << *r;
  EXPECT_FALSE(session_->finished());
  expect_port_serves();
}

// The port's waits are cafe-sim's own: over at once when they already hold, refused with the
// same codes, and timed by the window's frames however long each one lasts.
TEST_F(PortTest, WaitsAreTheRunnersOnTheWindowsClock) {
  auto c = greeted_client();
  // The scene is already MainMenu, so the reply must come from the same serve() that reads the
  // request, with no frame waited.
  c->send({{"cmd", "until"}, {"scene", "MainMenu"}, {"id", "now"}});
  pump(1);
  auto now = c->read(100);
  ASSERT_TRUE(now);
  EXPECT_EQ((*now)["waited"], 0) << "an until that already holds is answered before another frame";
  c->send({{"cmd", "seconds"}, {"s", 0.1}, {"id", "tenth"}});
  // The wait begins after this frame. The next two add 0.04 s each, 0.08 in all and short of 0.1;
  // the third makes 0.12, so the reply reports 3 frames waited.
  pump(1);        // the request arrives
  pump(2, 0.04);  // 0.08 s of play
  EXPECT_FALSE(c->read(0)) << "a tenth of a second has not passed";
  pump(1, 0.04);  // 0.12 s
  auto tenth = c->read(100);
  ASSERT_TRUE(tenth);
  EXPECT_EQ((*tenth)["id"], "tenth");
  EXPECT_EQ((*tenth)["waited"], 3);
  c->send({{"cmd", "until"},
           {"object", "TitleBar"},
           {"active", false},
           {"timeout", 0.05},
           {"id", "late"}});
  // The timeout of 0.05 s is about three frames of 1/60 s, well within the 30 that reply() may
  // play.
  auto late = reply(*c);
  ASSERT_TRUE(late);
  EXPECT_EQ((*late)["code"], "timed_out") << *late;
  EXPECT_EQ((*late)["id"], "late");
}

TEST_F(PortTest, GreetedClientsWaitForPlayInTheirOwnOrder) {
  auto a = greeted_client();
  auto b = greeted_client();
  // Read before anything is sent, so start + 2 and start + 10 are the earliest frames at which the
  // waits can end.
  const long start = session_->engine().frame();
  a->send({{"cmd", "frames"}, {"n", 10}, {"id", "a"}});
  b->send({{"cmd", "frames"}, {"n", 2}, {"id", "b"}});
  // Sent after b's own wait on the same connection, yet it has to be answered first.
  b->send({{"cmd", "scene"}, {"id", "b-now"}});
  pump(1);
  auto now = b->read(100);
  ASSERT_TRUE(now);
  EXPECT_EQ((*now)["id"], "b-now") << "an immediate request does not wait behind a wait";
  auto two = reply(*b);
  ASSERT_TRUE(two);
  EXPECT_EQ((*two)["id"], "b");
  EXPECT_GE((*two)["frame"].get<long>(), start + 2);
  // b's two frames are over long before a's ten, so a wait that ends for one client must not
  // release the other's.
  EXPECT_FALSE(a->read(0)) << "a's ten frames have not passed";
  auto ten = reply(*a);
  ASSERT_TRUE(ten);
  EXPECT_EQ((*ten)["id"], "a");
  EXPECT_GE((*ten)["frame"].get<long>(), start + 10);
}

// The window writes the person's input into every axis each frame; what the port sets must still
// be what the game reads, frame after frame, until the port lets go. Without the holds the idle
// keyboard put each axis back to rest before the step, and "axis" answered ok for nothing.
TEST_F(PortTest, AxesAndKeysThePortSetsStayHeldUntilItLetsGo) {
  cafe_app::PlayerInput person;  // idle: no key, no pointer
  cafe_app::InputHolds holds;
  port_->hold_input_in(&holds);
  // Overwritten every frame, so after a call it holds what the latest step was given.
  json seen;  // what the game's step saw, by axis and key
  // Keeps the order this test depends on: the person's input first, the held values over it, then
  // the step, and serving last. What a request sets is therefore seen from the next frame on.
  const auto frame = [&] {
    person.apply(static_cast<float>(kFrame), 120.0f);
    // Must follow person.apply, which writes the idle keyboard into the same axes and would
    // otherwise wipe out the held values.
    holds.apply();
    for (const char* axis : {"Vertical", "Horizontal", "Mouse X", "Use"})
      seen[axis] = input::TouchInput::get_axis(axis);
    seen["Escape"] = input::TouchInput::get_key("Escape");
    session_->step(kFrame);
    person.end_frame();
    port_->serve(kFrame);
  };
  auto c = greeted_client();
  // Plays frames until the reply has arrived and discards it, so the next request does not read an
  // old answer.
  const auto send = [&](json request) {
    c->send(request);
    for (int i = 0; i < 30 && !c->read(0); ++i) frame();
  };
  send({{"cmd", "axis"}, {"name", "Vertical"}, {"value", 0.5}});
  send({{"cmd", "axis"}, {"name", "Mouse X"}, {"value", 2}});
  send({{"cmd", "key"}, {"name", "Escape"}, {"held", true}});
  send({{"cmd", "axis"}, {"name", "Use"}, {"value", "much"}});  // refused: holds nothing
  // Five more frames after the last reply, so a value that lasted for a single frame would be gone
  // by the checks.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(seen["Vertical"], 0.5);
  EXPECT_EQ(seen["Mouse X"], 2.0) << "a look the port holds outlasts the frame's end";
  EXPECT_EQ(seen["Escape"], true);
  EXPECT_EQ(seen["Horizontal"], 0.0) << "what the port never set stays the person's";
  EXPECT_EQ(seen["Use"], 0.0);

  // Setting an axis to 0 lets go of it, as "held": false does for a key.
  send({{"cmd", "axis"}, {"name", "Vertical"}, {"value", 0}});
  send({{"cmd", "key"}, {"name", "Escape"}, {"held", false}});
  frame();
  EXPECT_EQ(seen["Vertical"], 0.0);
  EXPECT_EQ(seen["Escape"], false);
  EXPECT_EQ(seen["Mouse X"], 2.0) << "letting go of one axis keeps the others";
  // Clears the holds directly, without a request from the client, so one frame later the idle
  // person's input is what the game reads again.
  holds.clear();  // a restart forgets what the port held
  frame();
  EXPECT_EQ(seen["Mouse X"], 0.0);
}

}  // namespace
