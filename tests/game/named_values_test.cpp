// Every static a class of the game or the platform declares is one of the run's named values once
// the program's one registration has run (game::register_all): a static left out of its layer's
// registration could be neither read nor written by the protocol, and would keep its value from
// one run into the next.
#include "platform/engine/core/named_values.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/register.hpp"
#include "tests/support/story_tasks.hpp"

namespace {

// The names the sources declare statics with: `engine::Static<T> Member{"Class.member", ...}`.
std::set<std::string> declared_statics() {
  const auto source = std::filesystem::absolute(cafe_test::shipped_content()).parent_path();
  const std::regex declaration(R"re(Static<[^;{]*>\s*\w+\s*\{\s*"([^"]+)")re");
  std::set<std::string> names;
  for (const char* folder : {"game", "platform"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder)) {
      if (entry.path().extension() != ".hpp" && entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      for (std::sregex_iterator m(s.begin(), s.end(), declaration), end; m != end; ++m)
        names.insert((*m)[1].str());
    }
  return names;
}

TEST(NamedValues, EveryDeclaredStaticIsRegisteredByTheOneRegistration) {
  game::register_all();
  const std::set<std::string> declared = declared_statics();
  ASSERT_TRUE(declared.count("GamePlay.Counter")) << "the scan of the sources found no statics";
  for (const std::string& name : declared)
    EXPECT_NE(engine::NamedValues::find(name), nullptr) << name << " is not registered";
  for (const char* value : {"Random", "RatePopup.counted", "SimulatedAdNetwork.behaviour"})
    EXPECT_NE(engine::NamedValues::find(value), nullptr) << value;
}

}  // namespace
