// cafe-sim driven as a child process, the way a tester drives it: the protocol's commands, its
// refusals, restarts and the command-line modes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/scenarios/runner_fixture.hpp"
#include "tests/scenarios/sim_client.hpp"

namespace {

using cafe_test::FixtureContent;
using cafe_test::on_fixture;
using cafe_test::SimClient;
using nlohmann::json;
using ::testing::HasSubstr;

// Each line must be JSON on its own. json::parse throws on anything else, a blank line included,
// so stray output on stdout fails the calling test. The newline that ends the last reply adds no
// extra entry, because getline stops there.
std::vector<json> reply_lines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(RunnerShippedContent, AScriptReadsPrefsAdvancesFramesReadsObjectsAndQuitsCleanly) {
  SimClient sim;
  json coins = sim.pref("Coins");
  // Comparing the whole object pins the shape of the reply for a key that was never stored: the
  // request succeeds, "present" is false and the value is null, so a script can tell this from a
  // stored 0.
  EXPECT_EQ(coins, (json{{"ok", true}, {"key", "Coins"}, {"present", false}, {"value", nullptr}}));
  json frames = sim.frames(30);
  EXPECT_EQ(frames["frame"], 30);
  EXPECT_EQ(frames["scene"], "MainMenu");
  json cameras = sim.send({{"cmd", "find"}, {"component", "Camera"}});
  ASSERT_TRUE(cameras["ok"]) << cameras;
  // Fatal, because the next step indexes the first path.
  ASSERT_FALSE(cameras["paths"].empty());
  json camera = sim.get(cameras["paths"][0]);
  EXPECT_TRUE(camera["ok"]) << camera;
  EXPECT_THAT(camera["components"], ::testing::Contains("Camera"));
  json scene = sim.send({{"cmd", "scene"}});
  EXPECT_EQ(scene["name"], "MainMenu");
  EXPECT_EQ(scene["index"], 0);
  // The clock follows the frames that were asked for: 30 frames of 1/60 s make 0.5 s. The find,
  // get and scene requests in between add nothing to it, which is why the tolerance can be so
  // tight.
  EXPECT_NEAR(scene["realtime"].get<double>(), 0.5, 1e-9);
  EXPECT_EQ(sim.quit(), 0);
}

TEST(RunnerShippedContent, ValidateAcceptsTheShippedScenes) {
  std::vector<std::string> args{"--validate"};
  for (const char* s : {"MainMenu", "Scooter Selection", "Cafe"})
    args.push_back((cafe_test::sim_content() / "scenes" / (std::string(s) + ".json")).string());
  cafe_test::SimResult r = cafe_test::run_sim(args);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("Cafe.json: ok"));
}

TEST(RunnerShippedContent, SettingsFileReplacesOnlyTheKeysItNames) {
  // Steps the runner two frames and then keeps the text of every matching log line. Since the
  // whole list is compared below, a line logged twice fails as surely as a wrong name.
  auto package_lines = [](SimClient& sim) {
    sim.frames(2);  // the ad manager names its package on its first frame
    std::vector<std::string> lines;
    for (auto& e : sim.events_of("log"))
      if (e["text"].get<std::string>().starts_with("Package Name IS :")) lines.push_back(e["text"]);
    return lines;
  };
  SimClient plain;
  EXPECT_EQ(package_lines(plain),
            std::vector<std::string>{"Package Name IS :com.quillon.internetcafe"});
  SimClient::Options options;
  options.settings_json = R"({"PackageName": "com.example.override"})";
  SimClient overridden(options);
  EXPECT_EQ(package_lines(overridden),
            std::vector<std::string>{"Package Name IS :com.example.override"});
}

TEST(RunnerShippedContent, WhenTheGameQuitsTheRunnerAnswersSavesAndExits) {
  // Declared outside the inner block so that the folder outlives the first client. A client given
  // a data folder does not delete it, so the second one opens the store that the first left
  // behind.
  cafe_test::TempFolder data;
  SimClient::Options options;
  options.data = data.path();
  {
    SimClient sim(options);
    sim.set_pref("Coins", 9);
    // The quit comes from the game's own operation, not from the protocol's quit command, and the
    // runner must still answer this request before it ends.
    json reply = sim.call("MainMenuGame", "Quit");
    EXPECT_EQ(reply["ok"], true) << reply;
    // wait_exit sends nothing and leaves the runner's input open, so a zero here means that the
    // process ended by itself. Calling quit() instead would hide a runner that kept going.
    EXPECT_EQ(sim.wait_exit(std::chrono::seconds(20)), 0);
  }
  SimClient next(options);
  EXPECT_EQ(next.pref("Coins")["value"], 9);
}

TEST(RunnerCommandLine, ValidateRejectsABrokenFileNamingFileObjectAndField) {
  cafe_test::TempFolder dir;
  auto good = dir.write("good.json", cafe_test::kFixtureEmptyScene);
  // One object holds two separate mistakes, a number where Text.text wants a string and a
  // component type that does not exist. Both messages are expected below, so validation has to
  // carry on after its first finding.
  auto bad = dir.write("bad.json", R"({"objects": [{"name": "Door", "components": [
      {"type": "Text", "fields": {"text": 5}}, {"type": "Spaceship"}]}]})");
  // The sound file goes first and the broken one second. The exit code covers the whole batch, so
  // it is 1 even though good.json still gets its own "ok" line.
  cafe_test::SimResult r = cafe_test::run_sim({"--validate", good.string(), bad.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("bad.json: object 'Door' Text.text: expected a string, got 5"));
  EXPECT_THAT(r.out, HasSubstr("bad.json: object 'Door': unknown component type 'Spaceship'"));
  EXPECT_THAT(r.out, HasSubstr("good.json: ok"));
}

TEST(RunnerCommandLine, RefusesToStartOnBrokenContentOrSettings) {
  struct Case {
    const char* name;
    const char* main_menu;
    const char* settings;  // --settings file contents, or null
    const char* message;
  };
  // The first case breaks the content and leaves the settings out; the second keeps a valid scene
  // and breaks only the settings. Each message can therefore come from one cause alone.
  const Case cases[] = {
      {"broken scene", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})", nullptr,
       "MainMenu.json: object 'X': unknown component type 'Nope'"},
      {"settings not an object", cafe_test::kFixtureEmptyScene, "[1, 2]",
       "must hold one JSON object of settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureContent content;
    // Replaces the fixture's main menu on disk. This has to happen before the runner starts, and
    // each case gets a new FixtureContent so that a broken scene does not reach the next one.
    content.folder().write("scenes/MainMenu.json", c.main_menu);
    cafe_test::TempFolder data;
    std::vector<std::string> args{"--content", content.path(), "--data", data.path().string()};
    // With a null settings pointer the --settings flag is left off entirely, which is a different
    // case from passing an empty file.
    if (c.settings)
      args.insert(args.end(), {"--settings", data.write("override.json", c.settings).string()});
    // A valid request is already waiting on stdin. That gives the empty-stdout check its meaning:
    // the runner had something to answer and still refused.
    cafe_test::SimResult r = cafe_test::run_sim(args, "{\"cmd\":\"scene\"}\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ(r.out, "") << "a run that cannot start answers nothing";
  }
}

TEST(RunnerCommandLine, ScriptAndTraceFilesAndTheDemo) {
  FixtureContent content;
  cafe_test::TempFolder data;
  // The comment and the blank line must produce no reply, and the frames request after quit must
  // never run. That leaves three replies, for frames, press and quit, which is the count checked
  // below.
  auto script = data.write("script.jsonl",
                           "# a comment, then a blank line\n\n"
                           "{\"cmd\":\"frames\",\"n\":2}\n"
                           "{\"cmd\":\"press\",\"op\":\"AudioSource.Play\"}\n"
                           "{\"cmd\":\"quit\"}\n"
                           "{\"cmd\":\"frames\",\"n\":1}\n");
  auto trace = data.path() / "trace.jsonl";
  cafe_test::SimResult r =
      cafe_test::run_sim({"--content", content.path(), "--data", data.path().string(), "--script",
                          script.string(), "--trace", trace.string()});
  // Fatal, since the replies and the trace are worth reading only after a good run.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto replies = reply_lines(r.out);
  ASSERT_EQ(replies.size(), 3u) << "one reply per request, none after quit:\n" << r.out;
  EXPECT_EQ(replies[0]["frame"], 2);
  EXPECT_EQ(replies[1]["object"], "Canvas/PlayButton");
  // run_sim returns only once the process has been reaped, so the trace is complete when it is
  // opened here.
  std::ifstream in(trace);
  std::vector<json> events;
  for (std::string line; std::getline(in, line);) events.push_back(json::parse(line));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0]["kind"], "scene");
  // Searches the trace instead of checking a fixed position, because other events may be recorded
  // between the scene event and the sound.
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const json& e) {
    return e["kind"] == "audio" && e["source"] == "Beep" && e["op"] == "play";
  }));

  // Uses the same data folder again. That works because the scripted run has already exited; two
  // live runners may not share one folder.
  cafe_test::SimResult demo =
      cafe_test::run_sim({"--content", content.path(), "--data", data.path().string(), "--demo"});
  EXPECT_EQ(demo.exit_code, 0) << demo.err;
  int answered = 0;
  std::istringstream lines(demo.out);
  for (std::string line; std::getline(lines, line);) {
    // Lines that begin with "> " are not JSON and would make the parser throw. Every other line of
    // the demo's output has to be a reply with "ok" true.
    if (line.starts_with("> ")) continue;
    EXPECT_TRUE(json::parse(line)["ok"].get<bool>()) << line;
    ++answered;
  }
  // Without a lower bound, a demo that printed nothing would pass, because the loop above would
  // have nothing to check.
  EXPECT_GE(answered, 5);
}

TEST(RunnerProtocol, BadRequestsGetErrorsAndTheRunGoesOn) {
  FixtureContent content;
  // A single runner takes every case in turn, so damage done by one bad request would show up in
  // the cases after it.
  SimClient sim(on_fixture(content));
  struct Case {
    std::string line;
    const char* error;
    const char* code;  // what scripts test; the text is for people
  };
  // "malformed" covers lines that are not an object with a "cmd", while "bad_request" covers known
  // commands with missing or unsuitable arguments. A name that leads nowhere is mostly
  // "not_found": an unknown component, field, static or scene. An unknown operation is the
  // exception and gives "bad_request". The pref value 4294967296 is 2^32, which would turn into 0
  // if it were cut to 32 bits instead of refused.
  const Case cases[] = {
      {"this is not json", "malformed request", "malformed"},
      {"[1, 2]", "a request is a JSON object", "malformed"},
      {R"({"n": 1})", "has no \"cmd\"", "malformed"},
      {R"({"cmd": "dance"})", "unknown command 'dance'", "unknown_command"},
      {R"({"cmd": "get", "object": "Ghost"})", "no object 'Ghost' in scene 'MainMenu'",
       "not_found"},
      {R"({"cmd": "get", "object": "Canvas/Nope/Row"})", "no object 'Canvas/Nope/Row'",
       "not_found"},
      {R"({"cmd": "get", "object": "Canvas/#99"})", "no object 'Canvas/#99'", "not_found"},
      {R"({"cmd": "get"})", "needs \"object\"", "bad_request"},
      {R"({"cmd": "click", "object": "Canvas/LockedButton"})", "is not interactable",
       "not_interactable"},
      {R"({"cmd": "click", "object": "Panel/CloseButton"})", "is not active in the hierarchy",
       "not_active"},
      {R"({"cmd": "click", "object": "Beep"})", "has no Button", "not_found"},
      {R"({"cmd": "press", "op": "AudioSource.Stop"})",
       "no active, interactable button calls AudioSource.Stop", "not_found"},
      {R"({"cmd": "press", "op": "Animation.Play", "arg": "Other"})",
       "calls Animation.Play with \"Other\"", "not_found"},
      {R"({"cmd": "call", "component": "Nope", "op": "Play"})", "unknown component type 'Nope'",
       "not_found"},
      {R"({"cmd": "call", "component": "AudioSource", "op": "Explode"})",
       "unknown operation AudioSource.Explode", "bad_request"},
      {R"({"cmd": "call", "component": "AudioSource", "op": "Play", "arg": 3})",
       "takes no argument", "bad_request"},
      {R"({"cmd": "call", "object": "Crate", "component": "Text", "op": "Play"})",
       "'Crate' has no Text", "not_found"},
      {R"({"cmd": "field", "component": "Text", "name": "nope"})", "Text has no field 'nope'",
       "not_found"},
      {R"({"cmd": "field", "component": "Slider", "name": "value", "value": "high"})",
       "expected a number", "bad_request"},
      {R"({"cmd": "static", "name": "Nobody.Nothing"})", "unknown static 'Nobody.Nothing'",
       "not_found"},
      {R"({"cmd": "static", "name": "MainMenuGame.WhichLevelLoad", "value": "four"})",
       "cannot be set to \"four\"", "bad_request"},
      {R"({"cmd": "pref", "key": "Coins", "value": 1.5})", "32-bit whole number", "bad_request"},
      {R"({"cmd": "pref", "key": "Coins", "value": 4294967296})", "32-bit whole number",
       "bad_request"},
      {R"({"cmd": "frames", "n": -3})", "whole number of frames", "bad_request"},
      {R"({"cmd": "seconds", "s": "long"})", "must be a number", "bad_request"},
      {R"({"cmd": "load", "scene": "Nowhere"})", "not in the build list", "not_found"},
      {R"({"cmd": "load", "scene": 7})", "no scene with build index 7", "not_found"},
      {R"({"cmd": "network", "reach": "wifi"})", "one of none, carrier, lan", "bad_request"},
      {R"({"cmd": "ads", "show": "sometimes"})", "one of reward, close, fail, manual",
       "bad_request"},
      {R"({"cmd": "ad", "outcome": "reward"})", "no full-screen ad is waiting", "not_found"},
      {R"({"cmd": "until", "object": "Later", "active": true, "timeout": 0.1})", "timed out after",
       "timed_out"},
      {R"({"cmd": "until", "timeout": 1})", "until needs", "bad_request"},
      {R"({"cmd": "find", "tag": "Player", "name": "Player"})", "exactly one of", "bad_request"},
      {R"({"cmd": "aim", "object": "Canvas/Panel"})", "has no collider", "out_of_reach"},
      {R"({"cmd": "walk", "object": "Ghost"})", "no object 'Ghost'", "not_found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    json reply = sim.send_line(c.line);
    EXPECT_EQ(reply["ok"], false) << reply;
    // value() with a default turns a missing key into an empty string, so a reply without a code
    // fails as a plain mismatch and the remaining cases still run.
    EXPECT_EQ(reply.value("code", ""), c.code) << reply;
    EXPECT_THAT(reply.value("error", ""), HasSubstr(c.error));
    json alive = sim.send({{"cmd", "scene"}});
    EXPECT_EQ(alive["ok"], true) << "the run stopped answering after a bad request";
  }
  // The refused writes changed nothing.
  EXPECT_EQ(sim.pref("Coins")["present"], false);
  // The refused write of "high" went to this same slider value, so it must still hold the 3 from
  // the scene file.
  EXPECT_EQ(sim.field("Slider", "value")["value"], 3);
  // Several refused click, press and call cases name Beep or an AudioSource operation. If any of
  // them had run its action before refusing, the sound could be playing now.
  EXPECT_EQ(sim.send({{"cmd", "get"}, {"object", "Beep"}})["audio"]["playing"], false);
  // A request's id comes back with its reply, refused or not.
  EXPECT_EQ(sim.send({{"cmd", "dance"}, {"id", 41}})["id"], 41);
  // The id is returned with the type it came with: the number 41 above, a string here.
  EXPECT_EQ(sim.send({{"cmd", "scene"}, {"id", "x"}})["id"], "x");
  EXPECT_EQ(sim.quit(), 0);
}

TEST(RunnerProtocol, AddressesByPathNameChildIndexTagAndComponent) {
  FixtureContent content;
  SimClient sim(on_fixture(content));
  struct Case {
    const char* address;
    const char* path;
    const char* text;  // tells the two rows apart; null when the object has no text
  };
  // "#n" counts children from 0, so "Canvas/Panel/#1" is the second child of Panel. With nothing
  // in front of it, "#0" picks a root object. "tag:" and "component:" choose the starting object
  // and can be followed by further steps, as in "tag:Player/#0". Inactive objects can be addressed
  // too: Panel is closed here, yet its rows and its slider are found.
  const Case cases[] = {
      {"Row", "Canvas/Panel/Row",
       "first"},  // a bare name: the first in hierarchy order, inactive too
      {"Canvas/Panel/#1", "Canvas/Panel/Row", "second"},
      {"Panel/#1", "Canvas/Panel/Row", "second"},  // a path may start at any object of that name
      {"Canvas/#0", "Canvas/OpenButton", "Open"},
      {"#0", "Main Camera", nullptr},
      {"tag:Waypoint", "Later", nullptr},
      {"component:Slider", "Canvas/Panel/Volume", nullptr},
      {"tag:Player/#0", "Player/PlayerView", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    json o = sim.get(c.address);
    // Fatal, because a refused address leaves no path or text to compare.
    ASSERT_EQ(o["ok"], true) << o;
    EXPECT_EQ(o["path"], c.path);
    if (c.text) {
      EXPECT_EQ(o["text"], c.text);
    }
  }
  // Both rows report the same path, so a path returned by find does not always identify one
  // object. Sending "Canvas/Panel/Row" back reaches the first row; the second needs its child
  // index.
  json rows = sim.send({{"cmd", "find"}, {"name", "Row"}});
  EXPECT_EQ(rows["paths"], (json{"Canvas/Panel/Row", "Canvas/Panel/Row"}));
  // find does not filter by state. The locked button is listed, and so is CloseButton inside the
  // closed panel. The order is compared as well.
  json buttons = sim.send({{"cmd", "find"}, {"component", "Button"}});
  EXPECT_EQ(buttons["paths"], (json{"Canvas/OpenButton", "Canvas/LockedButton", "Canvas/PlayButton",
                                    "Canvas/RevealButton", "Canvas/Panel/CloseButton"}));
  // Braces around a single string make a one-element JSON array, not a string, which matches the
  // list that find returns.
  EXPECT_EQ(sim.send({{"cmd", "find"}, {"tag", "Waypoint"}})["paths"], json{"Later"});
}

TEST(RunnerProtocol, GetReadsTheUserInterfaceAndClicksAndPressesRunBindings) {
  FixtureContent content;
  SimClient sim(on_fixture(content));
  json open = sim.get("Canvas/OpenButton");
  EXPECT_EQ(open["text"], "Open");
  EXPECT_EQ(open["interactable"], true);
  EXPECT_EQ(open["image_enabled"], true);
  EXPECT_EQ(open["sprite"], "KeyRed");
  EXPECT_EQ(open["fill"], 0.25);
  EXPECT_EQ(open["color"], (json{1, 0.5, 0, 1}));
  EXPECT_EQ(sim.get("Canvas/LockedButton")["interactable"], false);
  json canvas = sim.get("Canvas");
  EXPECT_EQ(canvas["alpha"], 0.5);
  EXPECT_EQ(canvas["canvas_enabled"], true);
  EXPECT_EQ(sim.get("Volume")["slider"], 3);
  // "active" takes the parents into account and "activeSelf" does not. Volume is switched on
  // itself but sits inside the closed Panel, so the two differ until the panel is opened.
  EXPECT_EQ(sim.get("Volume")["active"], false);
  EXPECT_EQ(sim.get("Volume")["activeSelf"], true);

  json pressed = sim.press("AudioSource.Play");  // the locked button comes first and is skipped
  EXPECT_EQ(pressed["object"], "Canvas/PlayButton");
  EXPECT_EQ(sim.get("Beep")["audio"],
            (json{{"playing", true}, {"mute", false}, {"audible", true}}));
  auto audio = sim.events_of("audio");
  // An exact count shows that one press plays the sound once and that the skipped button added no
  // event of its own.
  ASSERT_EQ(audio.size(), 1u);
  EXPECT_EQ(audio[0]["source"], "Beep");
  EXPECT_EQ(audio[0]["op"], "play");
  sim.seconds(0.6);  // the half-second sound ends
  EXPECT_EQ(sim.get("Beep")["audio"]["playing"], false);

  // Opens the panel, which makes everything inside it active. The next press depends on this,
  // because CloseButton cannot be pressed while its panel is closed.
  EXPECT_EQ(sim.click("Canvas/OpenButton")["ok"], true);
  EXPECT_EQ(sim.get("Volume")["active"], true);
  // The argument narrows the choice to a button whose set_active binding passes false. Here that
  // is CloseButton, so the press closes the panel again.
  EXPECT_EQ(sim.press("set_active", false)["object"], "Canvas/Panel/CloseButton");
  EXPECT_EQ(sim.get("Canvas/Panel")["active"], false);

  // call runs an operation directly, with an argument, on the first object carrying the component.
  EXPECT_EQ(sim.call("Animation", "Play", "Reveal")["object"], "Timer");
  EXPECT_EQ(sim.until_active("Later", true, 2)["ok"], true);
}

TEST(RunnerProtocol, UntilAdvancesFramesUntilAnObjectOrASceneIsThere) {
  FixtureContent content;
  SimClient sim(on_fixture(content));
  // Only starts the clip. No frame has passed yet, so the object that the clip reveals is still
  // inactive when the wait begins.
  sim.press("Animation.Play", "Reveal");
  json waited = sim.until_active("tag:Waypoint", true, 2);
  ASSERT_EQ(waited["ok"], true) << waited;
  // The clip event sits half a second in: 30 frames of 1/60 s, give or take the frame it lands on.
  EXPECT_NEAR(waited["waited"].get<int>(), 30, 2);
  // The run starts at frame 0 and the press advances nothing, so the frame number and the number
  // of frames waited must be equal.
  EXPECT_EQ(waited["frame"], waited["waited"]);
  EXPECT_EQ(sim.until_active("Later", true)["waited"], 0)
      << "a condition that holds waits no frame";

  EXPECT_EQ(sim.send({{"cmd", "load"}, {"scene", "Cafe"}})["ok"], true);
  EXPECT_EQ(sim.send({{"cmd", "scene"}})["name"], "MainMenu")
      << "a load takes effect at the end of a frame";
  json arrived = sim.until_scene("Cafe", 1);
  EXPECT_EQ(arrived["ok"], true) << arrived;
  // The load was already requested, so the end of the first frame completes it. A larger number
  // would mean that the scene change had slipped by a frame.
  EXPECT_EQ(arrived["waited"], 1);
  // With a timeout of 0 the condition has to hold at once. until accepts a missing object as
  // inactive, whereas get, two lines below, refuses the same name.
  EXPECT_EQ(sim.until_active("Later", false, 0)["ok"], true)
      << "an unloaded object counts as inactive";
  EXPECT_EQ(sim.get("Later")["ok"], false);
  // A number is taken as a build index and a string as a scene name. The reply gives the name in
  // both cases, so index 0 comes back as "MainMenu".
  EXPECT_EQ(sim.send({{"cmd", "load"}, {"scene", 0}})["scene"], "MainMenu");
  EXPECT_EQ(sim.until_scene("MainMenu", 1)["ok"], true);
}

TEST(RunnerProtocol, FieldsStaticsAndPrefsReadAndWrite) {
  FixtureContent content;
  SimClient sim(on_fixture(content));
  EXPECT_EQ(sim.field("Text", "text", "Canvas/OpenButton")["value"], "Open");
  // The reply to a write carries the field's new value. The get that follows reads the text
  // through the object instead, so the two routes have to agree.
  EXPECT_EQ(sim.set_field("Text", "text", "Go", "Canvas/OpenButton")["value"], "Go");
  EXPECT_EQ(sim.get("Canvas/OpenButton")["text"], "Go");

  // A field that refers to another object is read and written as that object's path, so a write
  // can fail because the path leads nowhere.
  EXPECT_EQ(sim.field("Canvas", "worldCamera")["value"], "Main Camera");
  EXPECT_EQ(sim.set_field("Canvas", "worldCamera", "Player/PlayerView")["value"],
            "Player/PlayerView");
  EXPECT_EQ(sim.set_field("Canvas", "worldCamera", "Ghost")["ok"], false);
  EXPECT_EQ(sim.field("Canvas", "worldCamera")["value"], "Player/PlayerView")
      << "a refused write keeps the value";
  // The outer braces build an array and the inner ones an object with three keys: onClick takes a
  // list of bindings, here a list of one.
  json clicks = {{{"target", "Beep"}, {"component", "AudioSource"}, {"op", "Play"}}};
  EXPECT_EQ(sim.set_field("Button", "onClick", clicks, "Canvas/OpenButton")["value"], clicks);
  // The target and the component exist, but AudioSource has no Explode operation. The whole list
  // is refused, and the binding written just before must still be there.
  json bad_clicks = {{{"target", "Beep"}, {"component", "AudioSource"}, {"op", "Explode"}}};
  EXPECT_EQ(sim.set_field("Button", "onClick", bad_clicks, "Canvas/OpenButton")["ok"], false);
  EXPECT_EQ(sim.field("Button", "onClick", "Canvas/OpenButton")["value"], clicks);

  EXPECT_EQ(sim.static_value("MainMenuGame.WhichLevelLoad")["value"], 0);
  EXPECT_EQ(sim.set_static("MainMenuGame.WhichLevelLoad", 4)["value"], 4);
  EXPECT_EQ(sim.static_value("MainMenuGame.WhichLevelLoad")["value"], 4);

  // Negative numbers are legal pref values, and a write answers in the same shape as a read, now
  // with "present" true.
  EXPECT_EQ(sim.set_pref("Coins", -7),
            (json{{"ok", true}, {"key", "Coins"}, {"present", true}, {"value", -7}}));
  EXPECT_EQ(sim.pref("Coins")["value"], -7);
}

TEST(RunnerProtocol, InputAndNetworkHoldUntilChanged) {
  FixtureContent content;
  SimClient sim(on_fixture(content));
  EXPECT_EQ(sim.send({{"cmd", "axis"}, {"name", "Use"}, {"value", 1}})["value"], 1);
  EXPECT_EQ(sim.send({{"cmd", "key"}, {"name", "Escape"}, {"held", true}})["held"], true);
  EXPECT_EQ(sim.send({{"cmd", "network"}, {"reach", "none"}})["reach"], "none");
  EXPECT_EQ(sim.send({{"cmd", "network"}, {"reach", "carrier"}})["reach"], "carrier");
  // Several ad settings can be changed in one request. The reply lists all of them, which lets the
  // next request show that the ones it leaves out keep their values.
  json ads = sim.send({{"cmd", "ads"}, {"fill", false}, {"load_seconds", 2}, {"show", "manual"}});
  // JSON numbers compare by value, so 2 and 2.0 are equal here.
  EXPECT_EQ(ads, (json{{"ok", true}, {"fill", false}, {"load_seconds", 2.0}, {"show", "manual"}}));
  EXPECT_EQ(sim.send({{"cmd", "ads"}, {"fill", true}})["show"], "manual")
      << "unnamed settings are kept";
}

TEST(RunnerProtocol, AimTurnsAndMovesThePlayerWithinReachAndWalkEntersATrigger) {
  FixtureContent content;
  SimClient sim(on_fixture(content));
  sim.frames(1);
  json aimed = sim.send({{"cmd", "aim"}, {"object", "Crate"}});
  ASSERT_EQ(aimed["ok"], true) << aimed;
  EXPECT_EQ(aimed["moved"], true);
  EXPECT_EQ(aimed["reach_target"], "Crate");
  json player = sim.get("Player");
  EXPECT_NEAR(player["position"][1].get<double>(), 0.0, 1e-4) << "the player keeps its height";
  // The limits work out to 10.0 - 1.6 - 0.5 = 7.9 and 10.0 - 0.5 = 9.5. On this axis the player
  // has to stop between them, close enough to reach the crate but short of the upper limit.
  EXPECT_GT(player["position"][2].get<double>(), 10.0 - 0.8 * 2.0 - 0.5);
  EXPECT_LT(player["position"][2].get<double>(), 10.0 - 0.5);
  // Repeats the request from where the first one left the player. "moved" turns false because the
  // crate is already in reach, so aiming twice does not creep forward.
  json again = sim.send({{"cmd", "aim"}, {"object", "Crate"}});
  EXPECT_EQ(again["moved"], false) << "a target already in reach needs no step";

  // "overlaps" reports that the player ended up inside the zone, and the position read afterwards
  // confirms it independently of the reply.
  json walked = sim.send({{"cmd", "walk"}, {"object", "Zone"}});
  ASSERT_EQ(walked["ok"], true) << walked;
  EXPECT_EQ(walked["overlaps"], true);
  EXPECT_NEAR(sim.get("Player")["position"][0].get<double>(), -10.0, 1e-4);
}

TEST(RunnerProtocol, RestartStartsANewRunFromTheSavedStoreWithStaticsReset) {
  FixtureContent content;
  cafe_test::TempFolder data;
  // Both clients are started from these options, so the second process sees the same content and
  // the same store.
  SimClient::Options options = on_fixture(content);
  options.data = data.path();
  std::uint64_t mark = 0;
  {
    SimClient sim(options);
    sim.set_pref("Coins", 50);
    sim.set_static("MainMenuGame.WhichLevelLoad", 3);
    sim.send({{"cmd", "axis"}, {"name", "Use"}, {"value", 1}});
    // Changes the scene on purpose: the panel is open before the restart, so finding it closed
    // afterwards proves that the scene was loaded afresh.
    sim.click("Canvas/OpenButton");
    sim.frames(10);
    // "next" is the number that the next event will get. Asking for events from here on leaves out
    // those of the first run.
    mark = sim.events()["next"].get<std::uint64_t>();

    json restarted = sim.send({{"cmd", "restart_app"}});
    ASSERT_EQ(restarted["ok"], true) << restarted;
    EXPECT_EQ(restarted["frame"], 0);
    EXPECT_EQ(restarted["scene"], "MainMenu");
    EXPECT_EQ(sim.pref("Coins")["value"], 50);
    // The static was set to 3 before the restart and is back at 0, while the pref keeps its 50.
    // Only what is in the store carries over.
    EXPECT_EQ(sim.static_value("MainMenuGame.WhichLevelLoad")["value"], 0);
    EXPECT_EQ(sim.get("Canvas/Panel")["active"], false) << "the scene starts again from its file";
    // Event numbering runs on, so a reader's position from before the restart stays valid.
    auto scenes = sim.events_of("scene", mark);
    // Exactly one scene event lies past the mark, the one from the new start. Two would mean that
    // the scene was entered twice.
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_GE(scenes[0]["seq"].get<std::uint64_t>(), mark);
    EXPECT_EQ(sim.quit(), 0);
  }
  // This is a new process, started after the first has quit, so the value can only have come from
  // the folder on disk.
  SimClient next(options);
  EXPECT_EQ(next.pref("Coins")["value"], 50) << "quit saved the store";
}

}  // namespace
