#include "apps/cafe/story.hpp"

#include <iostream>

#include "apps/cafe/frontend.hpp"

namespace cafe_app {

int play_story(Frontend& frontend, const std::filesystem::path& pictures, std::ostream& out) {
  std::filesystem::create_directories(pictures);
  auto shot = [&](const std::string& name) {
    auto r = frontend.session().handle({{"cmd", "screenshot"}, {"file", (pictures / name).string()}});
    out << r.dump() << "\n";
  };
  frontend.session().handle({{"cmd", "frames"}, {"n", 30}});
  shot("menu.png");
  frontend.session().handle({{"cmd", "quit"}});
  return 0;
}

}  // namespace cafe_app
