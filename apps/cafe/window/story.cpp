#include "apps/cafe/window/story.hpp"

#include <ostream>
#include <string>

#include "apps/automation/autoplay/autoplay.hpp"
#include "apps/cafe/window/frontend.hpp"
#include "platform/services/device.hpp"

namespace cafe_app {

using nlohmann::json;

int play_story(Frontend& frontend, const std::filesystem::path& pictures, std::ostream& out,
               std::ostream& err) {
  std::error_code error;
  std::filesystem::create_directories(pictures, error);
  if (error) {
    err << "cafe: cannot make the pictures folder " << pictures << ": " << error.message() << "\n";
    return 1;
  }
  runner::Session& session = frontend.session();
  auto take = [&](const std::string& name) {
    // The rate dialog sits over the game until the player answers it; a player looking at the
    // screen would have pressed "Later" by now.
    if (services::RatePopup::showing())
      frontend.tap(rate_popup_button(frontend.screen(), false).center());
    const auto file = pictures / name;
    if (auto problem = frontend.write_screenshot(file))
      throw runner::AutoplayFailure("the picture " + file.string() +
                                    " cannot be written: " + *problem);
    out << "picture " << file.string() << "\n";
  };
  runner::Autoplay::Options options;
  options.on_level = [&](runner::LevelMoment moment, int index) {
    const std::string number = std::to_string(index + 1);
    if (moment == runner::LevelMoment::Start) {
      // The level fades in from black over its first two game seconds; a level that opens with a
      // cutscene shows its task bar when the cutscene is over.
      for (int slice = 0; slice < 150; ++slice) {
        const bool fading =
            session.handle({{"cmd", "field"}, {"component", "GamePlay"}, {"name", "FadeCheck"}})
                .value("value", false);
        const bool task_bar =
            session.handle({{"cmd", "get"}, {"object", "Task_Levels_UI"}}).value("active", false);
        if (!fading && task_bar) break;
        session.handle({{"cmd", "seconds"}, {"s", 0.1}});
      }
      take("level-" + number + "-start.png");
    } else if (moment == runner::LevelMoment::Walking) {
      take("level-" + number + "-walking.png");
    } else {
      // The complete screen counts its coins up over the next seconds; the picture shows the sum.
      session.handle({{"cmd", "seconds"}, {"s", 2.5}});
      take("level-" + number + "-complete.png");
    }
  };
  bool lobby_taken = false;
  options.on_lobby = [&] {
    if (lobby_taken) return;
    lobby_taken = true;
    // The lobby slides in over about a second and a half; the cross-promotion icons show once
    // the feed and their pictures have arrived (a few game seconds at most when a feed
    // answers). A player glancing at the lobby would see both.
    for (int slice = 0; slice < 40; ++slice) {
      const bool icons =
          session.handle({{"cmd", "get"}, {"object", "MenuIconAd1"}}).value("image_enabled", false);
      if (icons && slice >= 15) break;
      session.handle({{"cmd", "seconds"}, {"s", 0.1}});
    }
    take("lobby.png");
  };
  const int code = runner::run_autoplay(session, out, err, std::move(options));
  if (code == 0) out << "pictures in " << pictures.string() << "\n";
  if (!session.finished()) session.handle({{"cmd", "quit"}});
  return code;
}

}  // namespace cafe_app
