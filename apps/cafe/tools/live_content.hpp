#pragma once
// Live editing: while the window plays, the content folder is watched, and a scene, fragment or
// template file that changes is checked as the start of a run checks it. A good edit of the
// running scene reloads it in place: the level index and the saved game stay, and the player
// keeps their place and view when their object is still there. A broken edit never stops the
// game: its problems are logged and shown in a banner over the view, the game goes on with the
// scene as it was, and the banner goes once the file is mended. The web page has no content
// folder to watch, so there this does nothing.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"

namespace runner {
class Session;
}

namespace cafe_app {

// Which .json files under some folders were added, changed or removed: a modification-time and
// size poll, cheap enough for a few times a second and the same on every desktop system.
class ContentWatcher {
 public:
  explicit ContentWatcher(std::vector<std::filesystem::path> folders);
  // The files that changed since the last call (since construction, at first), sorted.
  std::vector<std::filesystem::path> changes();

 private:
  struct Stamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  using Stamps = std::map<std::filesystem::path, Stamp>;
  Stamps scan() const;
  std::vector<std::filesystem::path> folders_;
  Stamps known_;
};

class LiveContent {
 public:
  static constexpr double kPollSeconds = 0.25;  // real time between two looks at the folder
  // After a reload the scene sets itself up (a level puts the player at its start shortly after
  // loading); the player's kept place is held this long, in game seconds, so it wins.
  static constexpr double kHoldPoseSeconds = 0.3;

  explicit LiveContent(runner::Session& session);

  // Looks at the content folder when kPollSeconds of real time (`clock`) have passed since the
  // last look, and takes in what changed.
  void poll(double clock);
  // Checks now the files that changed since the last look.
  void check_now();
  // After every frame: holds the player's kept place while a reloaded scene sets itself up.
  void after_frame();

  // The problems of the edited files, one line each ("FILE: where: what"), in build order.
  std::vector<std::string> problems() const;
  int reloads() const { return reloads_; }
  // The banner that shows the problems over the view (nothing when there are none).
  std::vector<UiItem> banner(glm::vec2 screen) const;

 private:
  struct Pose {
    std::string path;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::optional<glm::quat> view_rotation;  // the view child's own turn (the pitch)
  };
  void take_in(const std::vector<std::filesystem::path>& changed);
  void reload_in_place();
  std::optional<Pose> player_pose() const;
  void put_back(const Pose& pose);

  runner::Session& session_;
  ContentWatcher watcher_;
  double last_poll_ = 0.0;
  std::map<std::string, std::vector<std::string>> problems_;  // by scene name
  int reloads_ = 0;
  std::optional<Pose> held_;
  double hold_until_ = 0.0, hold_until_real_ = 0.0;
};

}  // namespace cafe_app
