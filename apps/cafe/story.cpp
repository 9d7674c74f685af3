#include "apps/cafe/story.hpp"

#include <iostream>
#include <optional>
#include <string>

#include "apps/cafe/frontend.hpp"

namespace cafe_app {
namespace {

using nlohmann::json;

// One step of the run: a protocol request made only of player actions and waits, or a picture.
struct Step {
  json request;         // empty for a picture
  std::string picture;  // file name in the pictures folder
  bool optional =
      false;  // a step that may not apply (the consent screen shows on a first run only)
};

Step act(json request, bool optional = false) {
  return Step{std::move(request), "", optional};
}
Step picture(std::string file) {
  return Step{json(), std::move(file)};
}
Step until_active(const std::string& object, double timeout, bool optional = false) {
  return act({{"cmd", "until"}, {"object", object}, {"active", true}, {"timeout", timeout}},
             optional);
}
Step until_scene(const std::string& scene, double timeout) {
  return act({{"cmd", "until"}, {"scene", scene}, {"timeout", timeout}});
}
Step press(const std::string& op, json arg = nullptr, bool optional = false) {
  json r = {{"cmd", "press"}, {"op", op}};
  if (!arg.is_null()) r["arg"] = arg;
  return act(r, optional);
}
Step wait(double seconds) {
  return act({{"cmd", "seconds"}, {"s", seconds}});
}

// The way into the first level from a fresh data folder: consent, lobby, vehicle screen,
// level selection, level 1.
std::vector<Step> into_the_game() {
  return {
      until_active("PrivacyPolicyPanel", 20.0, true),
      picture("consent.png"),
      press("MainMenuGame.OnAccept", nullptr, true),
      until_active("LobbyPanel", 20.0),
      wait(1.0),
      picture("lobby.png"),
      press("MainMenuGame.PlayButtonClicked_Func"),
      until_scene("Scooter Selection", 20.0),
      wait(1.5),
      picture("vehicle.png"),
      press("PurchasingSelection.BallSelectionToMainMenu"),
      until_scene("MainMenu", 20.0),
      until_active("LevelSelection", 20.0),
      wait(1.0),
      picture("level-selection.png"),
      press("MainMenuGame.OnLevelClick", 0),
      press("MainMenuGame.SelectButtonForGameplay"),
      until_scene("Cafe", 20.0),
  };
}

// How a level is finished by walking, for the levels whose task is to reach a marker.
struct Level {
  int index;
  std::string marker;  // the trigger the player walks into
};

}  // namespace

int play_story(Frontend& frontend, const std::filesystem::path& pictures, std::ostream& out) {
  std::filesystem::create_directories(pictures);
  runner::Session& session = frontend.session();
  auto run = [&](const Step& s) -> std::optional<std::string> {
    if (s.request.is_null()) {
      const auto file = pictures / s.picture;
      if (auto error = frontend.write_screenshot(file)) return *error;
      out << "picture " << file.string() << "\n";
      return std::nullopt;
    }
    json reply = session.handle(s.request);
    if (reply.value("ok", false) || s.optional) return std::nullopt;
    return s.request.dump() + ": " + reply.value("error", std::string("refused"));
  };
  auto fail = [&](const std::string& why) {
    out << "cafe: the story stopped: " << why << "\n";
    if (!session.finished()) session.handle({{"cmd", "quit"}});
    return 1;
  };
  for (const Step& s : into_the_game())
    if (auto error = run(s)) return fail(*error);

  // Levels 1 and 2 ask the player to reach a marker; later levels need the scripted player of
  // the runner, which plays every level with the same requests.
  const Level levels[] = {{0, "tag:Level1WayPoint1"}, {1, "tag:Level2WayPoint1"}};
  for (const Level& level : levels) {
    const std::string number = std::to_string(level.index + 1);
    // The start picture waits for the task panel where the level's opening shows it.
    if (auto error = run(wait(1.5))) return fail(*error);
    run(until_active("Task_Levels_UI", 5.0, true));
    json task = session.handle({{"cmd", "get"}, {"object", "Task_Descriptions_Text"}});
    if (auto error = run(picture("level-" + number + "-start.png"))) return fail(*error);
    const double started = session.handle({{"cmd", "scene"}}).value("time", 0.0);
    for (const Step& s :
         {until_active(level.marker, 30.0), act({{"cmd", "walk"}, {"object", level.marker}}),
          wait(0.2), until_active("LevelComplete", 20.0), wait(2.0)})
      if (auto error = run(s)) return fail("level " + number + ": " + *error);
    if (auto error = run(picture("level-" + number + "-complete.png"))) return fail(*error);
    // A level whose opening is a cutscene writes its task when the cutscene ends.
    if (task.value("text", std::string()).empty())
      task = session.handle({{"cmd", "get"}, {"object", "Task_Descriptions_Text"}});
    out << "level " << number << ": \"" << task.value("text", std::string())
        << "\" completed after " << session.handle({{"cmd", "scene"}}).value("time", 0.0) - started
        << " s\n";
    for (const Step& s : {press("GamePlay.NextButtonMain"), wait(0.5), until_scene("Cafe", 20.0)})
      if (auto error = run(s)) return fail("level " + number + ": " + *error);
  }
  if (auto error = run(wait(1.5))) return fail(*error);
  if (auto error = run(picture("level-3-start.png"))) return fail(*error);
  out << "pictures in " << pictures.string() << "\n";
  session.handle({{"cmd", "quit"}});
  return 0;
}

}  // namespace cafe_app
