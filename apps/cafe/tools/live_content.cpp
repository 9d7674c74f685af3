/*
 * Turns edits on disk into scene reloads in the running game. poll() runs a check when enough time
 * has passed, the watcher compares fresh file stamps with the last ones, and take_in() validates
 * the build-list scenes that use a changed file. What fails goes into problems_, which problems()
 * and banner() read; a clean edit of the running scene leads to reload_in_place(). That leaves the
 * player's pose in held_, and after_frame() must then run after each step to keep putting it back
 * until the hold runs out. In the web build the same methods are stubs.
 */
#include "apps/cafe/tools/live_content.hpp"

// The web page reads its content from the page's packed files, which never change while it runs.
#ifndef __EMSCRIPTEN__

#include <algorithm>
#include <set>

#include "apps/automation/content/scene_edit.hpp"
#include "apps/automation/session/runner.hpp"
#include "apps/presentation/view/overlay_items.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/fpskit/first_person_player.hpp"

namespace cafe_app {

namespace fs = std::filesystem;

ContentWatcher::ContentWatcher(std::vector<fs::path> folders) : folders_(std::move(folders)) {
  // The baseline is taken here, so files already present are not reported by the first changes().
  known_ = scan();
}

ContentWatcher::Stamps ContentWatcher::scan() const {
  Stamps stamps;
  for (const auto& folder : folders_) {
    // A folder that cannot be opened sets ec and adds no stamps, so files known from it earlier
    // come out of changes() as removed.
    std::error_code ec;
    // A file that goes while the folder is read (an editor saving by rename) is simply not seen
    // this time; the next look sees what took its place.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() != ".json") continue;
      std::error_code stat_ec;
      if (!it->is_regular_file(stat_ec)) continue;
      Stamp s;
      s.time = it->last_write_time(stat_ec);
      s.size = it->file_size(stat_ec);
      // The key is lexically normal because take_in() looks a scene's files up in that form:
      // "content/./scenes/a.json" and "content/scenes/a.json" must be one entry.
      if (!stat_ec) stamps[it->path().lexically_normal()] = s;
    }
  }
  return stamps;
}

std::vector<fs::path> ContentWatcher::changes() {
  Stamps now = scan();
  std::vector<fs::path> changed;
  // This pass finds new files and those with another time or size; the pass over known_ finds the
  // ones that are gone. No file can be in both, so the list has no duplicates.
  for (const auto& [file, stamp] : now) {
    auto it = known_.find(file);
    if (it == known_.end() || !(it->second == stamp)) changed.push_back(file);
  }
  for (const auto& [file, stamp] : known_)
    if (!now.count(file)) changed.push_back(file);
  std::sort(changed.begin(), changed.end());
  // The new stamps become the baseline, so a change is reported once. Both passes above need the
  // old known_ and a whole `now`, so the move comes last.
  known_ = std::move(now);
  return changed;
}

LiveContent::LiveContent(runner::Session& session)
    : session_(session),
      watcher_({session.options().content / "scenes", session.options().content / "templates"}) {}

// With a look at 10.0, a call at 10.2 returns at once and one at 10.25 looks again. The time is
// set to the clock itself, so a long gap brings one look and not several to catch up.
void LiveContent::poll(double clock) {
  if (clock - last_poll_ < kPollSeconds) return;
  last_poll_ = clock;
  check_now();
}

void LiveContent::check_now() {
  if (session_.finished()) return;
  const std::vector<fs::path> changed = watcher_.changes();
  if (!changed.empty()) take_in(changed);
}

void LiveContent::take_in(const std::vector<fs::path>& changed) {
  engine::SceneLibrary& scenes = session_.scenes();
  const std::string running = session_.engine().active_scene_name();
  const std::set<fs::path> touched(changed.begin(), changed.end());
  bool reload = false;
  // One changed template can touch several scenes, so each scene of the build list is tested by
  // the files it uses. A changed file that none of them uses has no effect.
  for (const std::string& scene : scenes.build_list()) {
    const fs::path file = scenes.file_of(scene);
    const auto used = runner::scene_files_of(file);
    if (std::none_of(used.begin(), used.end(),
                     [&](const fs::path& f) { return touched.count(f.lexically_normal()); }))
      continue;
    std::vector<std::string> found = engine::SceneLibrary::validate_file(file);
    // The lookup creates an empty entry for a scene without problems. The branch for a valid file
    // erases it again, so problems_ keeps only broken scenes; `known` must not be used after that
    // erase.
    std::vector<std::string>& known = problems_[scene];
    if (found.empty()) {
      if (!known.empty())
        engine::Log::info("live editing: the problems of scene '" + scene + "' are mended");
      problems_.erase(scene);
      // The kept copy goes only now: a scene with problems stays as it was last good.
      scenes.forget(scene);
      // The reload is only noted here, so that the remaining scenes are checked and forgotten
      // before the running one is loaded, and it is loaded once at most.
      reload |= scene == running;
      continue;
    }
    // Only problems not already listed are logged, so saving a file that is still broken in the
    // same way does not repeat them.
    for (const auto& p : found)
      if (std::find(known.begin(), known.end(), p) == known.end())
        engine::Log::error("live editing: " + p + " (the game goes on with the scene as it was)");
    known = std::move(found);
  }
  if (reload) reload_in_place();
}

std::optional<LiveContent::Pose> LiveContent::player_pose() const {
  auto* player = fpskit::FirstPersonPlayer::find();
  if (!player) return std::nullopt;
  Pose pose;
  pose.path = player->object().path();
  pose.position = player->object().transform().position();
  pose.rotation = player->object().transform().rotation();
  // When the view is the player's own object, its turn is already in `rotation` and view_rotation
  // stays empty.
  if (engine::SceneObject* view = player->view.get(); view && view != &player->object())
    pose.view_rotation = view->transform().local_rotation();
  return pose;
}

void LiveContent::put_back(const Pose& pose) {
  auto* player = fpskit::FirstPersonPlayer::find();
  // A scene without a player, or with one at another path, is left as it loaded.
  if (!player || player->object().path() != pose.path) return;
  player->teleport(pose.position);
  player->object().transform().set_rotation(pose.rotation);
  if (engine::SceneObject* view = player->view.get();
      view && pose.view_rotation && view != &player->object())
    view->transform().set_local_rotation(*pose.view_rotation);
}

void LiveContent::reload_in_place() {
  engine::Engine& e = session_.engine();
  const std::string scene = e.active_scene_name();
  // The pose has to be read before load_now(), while the player of the old scene is still there.
  held_ = player_pose();
  e.load_now(scene);
  ++reloads_;
  engine::Log::info("live editing: scene '" + scene + "' reloaded from its files");
  if (!held_) return;
  put_back(*held_);
  // A reload at game time 12.0 and real time 40.0 holds the pose until 12.3 or 41.2, whichever
  // comes first.
  hold_until_ = e.time() + kHoldPoseSeconds;
  hold_until_real_ = e.real_time() + 4 * kHoldPoseSeconds;  // also when the game stands still
}

void LiveContent::after_frame() {
  if (!held_ || session_.finished()) return;
  engine::Engine& e = session_.engine();
  // The pose is put back before the deadlines are tested, so the frame that ends the hold still
  // gets it.
  put_back(*held_);
  if (e.time() >= hold_until_ || e.real_time() >= hold_until_real_) held_.reset();
}

std::vector<std::string> LiveContent::problems() const {
  std::vector<std::string> all;
  if (session_.finished()) return all;
  // Walking the build list gives build order; problems_ itself is sorted by scene name.
  for (const std::string& scene : session_.scenes().build_list())
    if (auto it = problems_.find(scene); it != problems_.end())
      all.insert(all.end(), it->second.begin(), it->second.end());
  return all;
}

std::vector<UiItem> LiveContent::banner(glm::vec2 screen) const {
  std::vector<UiItem> out;
  const std::vector<std::string> all = problems();
  if (all.empty()) return out;
  constexpr std::size_t kShown = 3;  // the rest are in the log
  const std::size_t shown = std::min(all.size(), kShown);
  const float w = std::min(screen.x - 16.0f, 900.0f), line = 40.0f, head = 26.0f;
  // Five problems show three lines: 26 + 3 * 40 + 20 + 8 = 174 high. On a 1280 by 720 screen the
  // box is 900 wide and starts at x 190, y 538.
  const float h =
      head + line * static_cast<float>(shown) + (all.size() > shown ? 20.0f : 0.0f) + 8.0f;
  const Rect box{(screen.x - w) * 0.5f, screen.y - h - 8.0f, w, h};
  auto quad = [&](Rect r, engine::Color c) { out.push_back(flat_quad(r, c)); };
  auto text = [&](Rect r, std::string t, int size, engine::Color c) {
    out.push_back(left_text(r, std::move(t), size, c));
  };
  quad(box, {0.32f, 0.05f, 0.05f, 0.93f});
  quad(Rect{box.x, box.y, 6.0f, box.h}, {1.0f, 0.35f, 0.3f, 1.0f});
  text(Rect{box.x + 16, box.y + 4, box.w - 24, head - 4},
       "Scene file problem: the game goes on with the scene as it was", 17,
       {1.0f, 0.85f, 0.4f, 1.0f});
  for (std::size_t i = 0; i < shown; ++i)
    text(Rect{box.x + 16, box.y + head + line * static_cast<float>(i), box.w - 24, line}, all[i],
         14, {1.0f, 1.0f, 1.0f, 1.0f});
  if (all.size() > shown)
    text(Rect{box.x + 16, box.y + head + line * static_cast<float>(shown), box.w - 24, 18.0f},
         "and " + std::to_string(all.size() - shown) + " more in the log", 13,
         {1.0f, 0.8f, 0.8f, 1.0f});
  return out;
}

}  // namespace cafe_app

#else  // __EMSCRIPTEN__

namespace cafe_app {

// The page's content is packed into it and cannot change, so there is nothing to watch, nothing
// to reload and no problem to show; the frontend's calls stay the same on every platform.
ContentWatcher::ContentWatcher(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)) {}
std::vector<std::filesystem::path> ContentWatcher::changes() {
  return {};
}
LiveContent::LiveContent(runner::Session& session) : session_(session), watcher_({}) {}
void LiveContent::poll(double clock) {
  last_poll_ = clock;
}
void LiveContent::check_now() {}
void LiveContent::after_frame() {}
std::vector<std::string> LiveContent::problems() const {
  return {};
}
std::vector<UiItem> LiveContent::banner(glm::vec2) const {
  return {};
}

}  // namespace cafe_app

#endif  // __EMSCRIPTEN__
