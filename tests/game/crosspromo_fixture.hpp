#pragma once
// Fixtures for the cross-promotion feed and icons: a real HTTP server on 127.0.0.1 whose answers
// the test sets (and may hold back), pictures encoded on the fly, and small scenes of a feed
// loader and icons built from JSON.
//
// Network delays never count as game time here: before each frame the fixture waits, in real time,
// until every transfer the server is not deliberately holding has been answered, so each answer
// arrives in the frame after its request, as if the network were instant.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "game/crosspromo/ServerIconAD.hpp"
#include "game/crosspromo/ZelIconAds.hpp"
#include "game/register.hpp"
#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/data/scene_loader.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/engine/net/network.hpp"
#include "tests/support/pictures.hpp"
#include "tests/support/test_engine.hpp"

namespace crosspromo_test {

using nlohmann::json;

// One answer of the server; `held` answers wait until the test releases them.
struct Answer {
  int status = 200;
  std::string body;
  std::string type = "application/json";
  bool held = false;
};

class FeedServer {
 public:
  FeedServer() {
    server_.set_keep_alive_max_count(1);  // a kept-alive connection holds up stop() for seconds
    server_.Get(".*",
                [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FeedServer() {
    release();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Answers for `path`, used in turn; the last one repeats.
  void answer(const std::string& path, std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answers);
  }
  void answer(const std::string& path, Answer a) {
    answer(path, std::vector<Answer>{std::move(a)});
  }
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  int holding() {
    std::lock_guard lock(mutex_);
    return holding_;
  }
  // Lets every held answer go, and returns once their handlers are answering.
  void release() {
    std::unique_lock lock(mutex_);
    released_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return holding_ == 0; });
  }

 private:
  void serve(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    int n = hits_[req.path]++;
    auto it = answers_.find(req.path);
    if (it == answers_.end() || it->second.empty()) {
      res.status = 404;
      return;
    }
    Answer a =
        it->second[std::min<std::size_t>(static_cast<std::size_t>(n), it->second.size() - 1)];
    if (a.held) {
      ++holding_;
      changed_.wait(lock, [&] { return released_; });
      --holding_;
      changed_.notify_all();
    }
    res.status = a.status;
    res.set_content(a.body, a.type.c_str());
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<Answer>> answers_;
  std::map<std::string, int> hits_;
  int holding_ = 0;
  bool released_ = false;
};

// A feed record as the server writes it.
inline json record(int id, const std::string& picture_path, bool active = true,
                   const std::string& bundle = "") {
  return {{"id", id},
          {"bundle_id", bundle.empty() ? "com.example.app" + std::to_string(id) : bundle},
          {"image_url", "unused"},
          {"active", active},
          {"image_link", picture_path},
          {"hit_link", ""}};
}

// An icon element as the menu holds it: image, button, the icon, and a first child.
inline json icon_object(const std::string& name, int id) {
  return {
      {"name", name},
      {"components",
       {{{"type", "Image"}},
        {{"type", "Button"}},
        {{"type", "ZelIconAds"}, {"fields", {{"indexOfAd", id}}}}}},
      {"children", {{{"name", name + "Badge"}, {"active", false}, {"components", json::array()}}}}};
}

inline json loader_object(const std::vector<std::string>& placements = {}) {
  json fields = {{"fetchURL", ""}};
  if (!placements.empty()) fields["iconsPlacements"] = placements;
  return {{"name", "ServerIconAD"},
          {"components", {{{"type", "ServerIconAD"}, {"fields", fields}}}}};
}

class CrossPromoTest : public cafe_test::EngineTest {
 protected:
  static constexpr const char* kStoreHost = "store.example.test";

  CrossPromoTest() {
    game::register_all();
    engine::Settings::clear();
    engine::Settings::merge_json(
        json({{"fetchURL", http_.url("/feed")}, {"StoreWebHost", kStoreHost}}).dump());
    // Scenes by name, so a test can load and reload them.
    engine::EngineConfig config;
    config.builder = [this](engine::Engine& e, const std::string& name) {
      auto problems =
          engine::build_scene_document(e, {{"name", name}, {"objects", scenes_.at(name)}}, name);
      if (!problems.empty()) throw engine::SceneError(problems);
    };
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(std::move(config));
  }
  ~CrossPromoTest() override {
    http_.release();
    engine_.reset();  // stops the transfers before the server goes
    engine::Settings::clear();
  }

  void serve_feed(const json& records) { http_.answer("/feed", Answer{200, records.dump()}); }
  void serve_picture(const std::string& path, bool held = false, int size = 8) {
    http_.answer(path, Answer{200, cafe_test::solid_png(size, size), "image/png", held});
  }

  // Loads a scene of these objects; the feed loader and icons wake at once.
  void load(const std::vector<json>& objects, const std::string& name = "Menu") {
    scenes_[name] = json(objects);
    engine().load_now(name);
    start_time_ = engine().time();
  }

  // Waits in real time until every transfer that is not held has been answered.
  void settle() {
    for (int i = 0; i < 10000; ++i) {
      if (engine().network().in_flight() <= http_.holding()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "transfers still unanswered after 10 s";
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      settle();
      frames(1);
    }
  }
  // Steps until `t` game seconds have passed since the scene was loaded.
  void advance_to(double t) {
    while (engine().time() - start_time_ < t - 1e-9) step();
  }

  ServerIconAD& feed() {
    auto* f = ServerIconAD::serverAdInstance.get().get();
    if (!f) {
      std::string log;
      for (auto& line : log_lines()) log += line + "\n";
      throw std::runtime_error("no feed loader; log:\n" + log);
    }
    return *f;
  }
  engine::SceneObject& object(const std::string& name) {
    engine::SceneObject* found = nullptr;
    engine().for_each_object([&](engine::SceneObject& o) {
      if (!found && o.name() == name && !o.pending_destroy()) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
  ZelIconAds& icon(const std::string& name) { return *object(name).get_component<ZelIconAds>(); }
  // What the player sees of an icon: the image and button switched on, the badge shown.
  bool visible(const std::string& name) {
    auto& o = object(name);
    bool image = o.get_component<engine::Image>()->enabled();
    bool button = o.get_component<engine::Button>()->enabled();
    bool badge = o.child(0)->active_self();
    EXPECT_EQ(image, button) << name;
    EXPECT_EQ(image, badge) << name;
    return image && button && badge;
  }
  std::shared_ptr<engine::Sprite> shown_sprite(const std::string& name) {
    return object(name).get_component<engine::Image>()->sprite;
  }
  void tap(const std::string& name) { object(name).get_component<engine::Button>()->Click(); }

  std::vector<json> events(const std::string& kind) {
    std::vector<json> out;
    for (auto& e : engine().trace().since(0))
      if (e.kind == kind) out.push_back(e.data);
    return out;
  }
  std::vector<std::string> design_events() {
    std::vector<std::string> out;
    for (auto& e : events("analytics"))
      if (e.value("type", "") == "design") out.push_back(e.value("id", ""));
    return out;
  }
  std::vector<std::string> opened_urls() {
    std::vector<std::string> out;
    for (auto& e : events("url")) out.push_back(e.value("url", ""));
    return out;
  }
  // Addresses the game asked the network layer for, in order.
  std::vector<std::string> transfers(const std::string& op) {
    std::vector<std::string> out;
    for (auto& e : events("http"))
      if (e.value("op", "") == op) out.push_back(e.value("url", ""));
    return out;
  }

  FeedServer http_;
  std::map<std::string, json> scenes_;
  double start_time_ = 0.0;
};

}  // namespace crosspromo_test
