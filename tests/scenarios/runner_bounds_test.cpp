// The protocol's bounds, each out-of-bounds request a row: refused with a message that says which
// bound, never wrapped, cut or left to exhaust the stack, the clock or the memory, and the run
// answers the next request as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/scenarios/runner_fixture.hpp"
#include "tests/scenarios/sim_client.hpp"

namespace {

using cafe_test::FixtureContent;
using cafe_test::on_fixture;
using cafe_test::SimClient;
using nlohmann::json;
using ::testing::HasSubstr;

// `inner` wrapped in `depth` arrays: "[[[...inner...]]]".
std::string nested(std::size_t depth, const std::string& inner = "1") {
  // Parentheses pick the constructor that repeats one character, so depth 2 gives "[[1]]". A
  // request adds its own outer object as one more level: nested(63) arrives 64 deep and nested(65)
  // arrives 66 deep.
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// One run takes the rows in turn, so damage done by one request would show in the rows after it or
// in the state checks at the end. A new row must leave the fixture untouched, or those checks lose
// their meaning.
TEST(RunnerBounds, OutOfBoundsRequestsAreRefusedAndTheRunGoesOn) {
  FixtureContent content;
  // The client receives the folder only as a path, so `content` is declared before it and is
  // destroyed after it.
  SimClient sim(on_fixture(content));
  struct Case {
    std::string name;
    // The request is kept as raw text, not as a json value, so that numbers such as 1e39 and the
    // very deep nesting reach the runner exactly as typed.
    std::string line;
    // Matched as a part of the reply's message, while `code` must match in full.
    const char* error;
    const char* code;
  };
  const std::string too_deep = "nested deeper than 64";
  // Several numbers are chosen so that cutting them would give a plausible value. 4294967298 is
  // 2^32 + 2 and -4294967294 is -2^32 + 2; both become 2 in 32 bits, which is the build index of
  // "Cafe" in the fixture. In the same way -2147483649 would turn into 2147483647. 1e39 is a valid
  // double but lies beyond the largest float, about 3.4e38.
  const Case cases[] = {
      {"an id nested 50,000 deep", R"({"cmd":"scene","id":)" + nested(50000) + "}",
       "nested deeper than 64", "malformed"},
      {"a press argument nested deep",
       R"({"cmd":"press","op":"Animation.Play","arg":)" + nested(50000) + "}",
       "nested deeper than 64", "malformed"},
      {"a static value nested deep",
       R"({"cmd":"static","name":"MainMenuGame.WhichLevelLoad","value":)" + nested(65) + "}",
       "nested deeper than 64", "malformed"},
      {"objects nested deep",
       std::string(R"({"cmd":"scene","id":)") +
           [] {
             // nested() only makes arrays, so this builds the same depth out of objects: 100 of
             // them inside the request's own, 101 levels in all.
             std::string s;
             for (int i = 0; i < 100; ++i) s += R"({"a":)";
             s += "1";
             for (int i = 0; i < 100; ++i) s += "}";
             return s;
           }() +
           "}",
       "nested deeper than 64", "malformed"},
      {"a line over 1 MiB", R"({"cmd":"scene","id":")" + std::string(1100000, 'x') + "\"}",
       "longer than 1048576 bytes", "malformed"},
      {"seconds past the wait cap", R"({"cmd":"seconds","s":1000000})",
       "\"s\" is more than 166666 seconds", "bad_request"},
      {"seconds just past the wait cap", R"({"cmd":"seconds","s":166666.5})",
       "\"s\" is more than 166666 seconds", "bad_request"},
      {"an until timeout past the wait cap",
       R"({"cmd":"until","object":"Later","active":true,"timeout":1000000})",
       "\"timeout\" is more than 166666 seconds", "bad_request"},
      {"frames past the cap", R"({"cmd":"frames","n":10000001})", "more than 10000000 frames",
       "bad_request"},
      {"frames of 2^64-1", R"({"cmd":"frames","n":18446744073709551615})",
       "more than 10000000 frames", "bad_request"},
      {"a text timeout", R"({"cmd":"until","object":"Later","active":true,"timeout":"5"})",
       "\"timeout\" must be a number", "bad_request"},
      {"a text active", R"({"cmd":"until","object":"Later","active":"yes"})",
       "\"active\" must be true or false", "bad_request"},
      {"a pref of 2^64-1", R"({"cmd":"pref","key":"Coins","value":18446744073709551615})",
       "32-bit whole number", "bad_request"},
      {"a pref below 32 bits", R"({"cmd":"pref","key":"Coins","value":-2147483649})",
       "32-bit whole number", "bad_request"},
      {"a build index past 32 bits", R"({"cmd":"load","scene":4294967298})",
       "no scene with build index 4294967298", "not_found"},
      {"a negative build index past 32 bits", R"({"cmd":"load","scene":-4294967294})",
       "no scene with build index -4294967294", "not_found"},
      {"set_active with a text",
       R"({"cmd":"call","object":"Canvas/Panel","op":"set_active","arg":"on"})",
       "set_active takes true or false", "bad_request"},
      {"an int field past 32 bits",
       R"({"cmd":"field","component":"Text","name":"fontSize","value":4294967296})",
       "a 32-bit whole number", "bad_request"},
      {"a float field past the float range",
       R"({"cmd":"field","component":"Slider","name":"maxValue","value":1e39})",
       "a finite 32-bit number", "bad_request"},
      {"a static past 32 bits",
       R"({"cmd":"static","name":"MainMenuGame.WhichLevelLoad","value":4294967298})",
       "cannot be set to 4294967298", "bad_request"},
      {"an int argument past 32 bits",
       R"({"cmd":"call","component":"Animation","op":"Play","arg":4294967298})",
       "\"arg\" must be a bool, a 32-bit int, a finite float or a text", "bad_request"},
      {"an axis past the float range", R"({"cmd":"axis","name":"Use","value":1e39})",
       "must be finite", "bad_request"},
      {"a since past 64 bits", R"({"cmd":"events","since":-1})", "\"since\" must be a whole number",
       "bad_request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // send_line passes the text on as it stands; send, used for the follow-up, takes a json value.
    json reply = sim.send_line(c.line);
    // The failure text is cut to 300 characters because a reply could be as long as the oversized
    // requests sent here.
    EXPECT_EQ(reply["ok"], false) << reply.dump().substr(0, 300);
    EXPECT_EQ(reply.value("code", ""), c.code);
    EXPECT_THAT(reply.value("error", ""), HasSubstr(c.error));
    // A plain request after each row ties a dead or stuck run to the row that caused it.
    json alive = sim.send({{"cmd", "scene"}});
    EXPECT_EQ(alive["ok"], true) << "the run stopped answering after the request";
  }
  // Nothing refused was half done: no frames ran, the values are as they were.
  EXPECT_EQ(sim.send({{"cmd", "scene"}})["frame"], 0);
  // Absent, not zero: the refused pref rows must not even have created the key.
  EXPECT_EQ(sim.pref("Coins")["present"], false);
  // 4294967298 cut to 32 bits would have left 2 here.
  EXPECT_EQ(sim.static_value("MainMenuGame.WhichLevelLoad")["value"], 0);
  // The fixture sets no fontSize on this Text, so 24 is the default. The refused 4294967296 would
  // have become 0 if cut.
  EXPECT_EQ(sim.field("Text", "fontSize", "Canvas/OpenButton")["value"], 24);
  // Just inside the bounds is accepted.
  EXPECT_EQ(sim.send_line(R"({"cmd":"scene","id":)" + nested(63) + "}")["ok"], true);
  EXPECT_EQ(sim.send_line(R"({"cmd":"pref","key":"Coins","value":2147483647})")["value"],
            2147483647);
  // The LL suffix is there because 2147483648, read before the minus is applied, does not fit a
  // 32-bit int.
  EXPECT_EQ(sim.send_line(R"({"cmd":"pref","key":"Coins","value":-2147483648})")["value"],
            -2147483648LL);
  EXPECT_EQ(sim.quit(), 0);
}

// A label typed out a character at a time holds whole characters after every frame, so reading
// it mid-line is always a reply (the runner once ended with "incomplete UTF-8 string").
TEST(RunnerBounds, ALabelTypedOutIsWholeTextAtEveryFrame) {
  FixtureContent content;
  const std::string line =
      "Caf\xc3\xa9 \xe2\x98\x95 \xf0\x9f\x8e\xae ok";  // 2-, 3- and 4-byte characters
  const json story = json::array({line});  // one line: the story holds as many as it needs
  // This takes the place of the fixture's own MainMenu scene, so it has to be written before the
  // client below is created.
  content.folder().write(
      "scenes/MainMenu.json",
      json{{"objects",
            {{{"name", "Typer"},
              {"components",
               {{{"type", "Text"}},
                {{"type", "TextAnimated"},
                 {"fields", {{"waitTime1", 0.05}, {"waitTime2", 0.0}, {"story", story}}}}}}}}}}
          .dump());
  SimClient sim(on_fixture(content));
  std::string shown;
  // The loop ends as soon as the line is complete. The limit of 40 frames stops a label that no
  // longer grows, and the comparison after the loop then fails.
  for (int frame = 0; frame < 40 && shown != line; ++frame) {
    SCOPED_TRACE(frame);
    json reply = sim.get("Typer");
    // An assert, because the next statement reads "text" as a string and would throw on a reply
    // without it.
    ASSERT_EQ(reply["ok"], true) << reply;
    shown = reply["text"].get<std::string>();
    // A byte-wise prefix test, which an empty label passes. Half a character would pass it too, so
    // the check that the reply is ok is what catches a split one.
    EXPECT_EQ(line.compare(0, shown.size(), shown), 0) << "typed text is a start of the line";
    sim.frames(1);
  }
  EXPECT_EQ(shown, line);
  EXPECT_EQ(sim.field("TextAnimated", "Count")["value"], 11) << "eleven characters, not 17 bytes";
  EXPECT_EQ(sim.quit(), 0);
}

// The time scale stays in 0..100 however the game sets it; one frame of 1/60 s then runs at most
// 100 / 60 / 0.02 physics steps and returns.
TEST(RunnerBounds, TheGamesTimeScaleSetterIsClamped) {
  SimClient sim;
  // SettingTimeScale belongs to GamePlay, which the small fixture does not have, so this test runs
  // a real level.
  sim.load_level(0);
  struct Case {
    // `used` is the scale the run must report: 1e30 drops to 100, -3 rises to 0, and 2.5 inside
    // the range is kept.
    double asked, used;
  } cases[] = {{1e30, 100}, {100, 100}, {2.5, 2.5}, {-3, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_EQ(sim.call("GamePlay", "SettingTimeScale", c.asked)["ok"], true);
    EXPECT_EQ(sim.send({{"cmd", "scene"}})["timescale"], c.used);
    // Unclamped, 1e30 would ask for about 8e29 physics steps in this single frame, and the call
    // would not return.
    EXPECT_EQ(sim.frames(1)["ok"], true) << "the frame ends";
  }
  EXPECT_EQ(sim.quit(), 0);
}

// --settings names one file holding one JSON object; anything else stops the start with the
// file's name and why.
TEST(RunnerBounds, ASettingsFileThatIsNotOneJsonObjectStopsTheStart) {
  struct Case {
    const char* name;
    // A function rather than a path, because each row gets a new temporary folder and has to
    // create its file there.
    std::function<std::filesystem::path(const cafe_test::TempFolder&)> settings;
    const char* message;
  };
  const Case cases[] = {
      {"a folder",
       [](const cafe_test::TempFolder& d) {
         std::filesystem::create_directories(d.path() / "settings.d");
         return d.path() / "settings.d";
       },
       "settings.d: is a folder, not a file"},
      {"an empty file", [](const cafe_test::TempFolder& d) { return d.write("empty.json", ""); },
       "empty.json: is empty"},
      {"a blank file",
       [](const cafe_test::TempFolder& d) { return d.write("blank.json", " \n\t\n"); },
       "blank.json: is empty"},
      {"nested too deep",
       [](const cafe_test::TempFolder& d) {
         // Valid JSON apart from its depth, so depth alone is the reason for the refusal.
         return d.write("deep.json", R"({"a":)" + nested(100) + "}");
       },
       "deep.json: must hold one JSON object of settings"},
      {"a FIFO",
       [](const cafe_test::TempFolder& d) {
         ::mkfifo((d.path() / "pipe.json").c_str(), 0600);
         // Nothing writes to this pipe, so an ordinary blocking open for reading would hang; the
         // refusal has to come from looking at the kind of file.
         return d.path() / "pipe.json";
       },
       "pipe.json: is not a regular file"},
      {"missing", [](const cafe_test::TempFolder& d) { return d.path() / "nowhere.json"; },
       "nowhere.json: cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureContent content;
    cafe_test::TempFolder data, settings;
    cafe_test::SimResult r =
        cafe_test::run_sim({"--content", content.path(), "--data", data.path().string(),
                            "--settings", c.settings(settings).string()},
                           "{\"cmd\":\"scene\"}\n", std::chrono::seconds(30));
    EXPECT_EQ(r.exit_code, 1);
    // Only the end of the path is compared, since the temporary folder's name is not known
    // beforehand.
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // The scene request waiting on the input gets no reply: the start fails before any request is
    // answered.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
