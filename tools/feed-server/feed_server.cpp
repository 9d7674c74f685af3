/*
 * Serves a sample feed, its icons and its hit links over HTTP from a background thread. The
 * constructor checks the feed, registers the routes, binds the port and only then starts the
 * listening thread, so handlers see a settled port and options. Each feed request renders
 * feed.json from disk again, which lets edits show without a restart. Handlers hold a raw pointer
 * to the Impl, so the destructor joins the thread before the Impl is freed.
 */
#include "tools/feed-server/feed_server.hpp"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

namespace feed_server {
namespace {

using nlohmann::json;

// A missing file and an empty one both give an empty string; callers treat the two alike.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void replace_base(json& value, const std::string& base) {
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    for (std::size_t at; (at = text.find("{{base}}")) != std::string::npos;)
      text.replace(at, 8, base);
    value = text;
  } else if (value.is_structured()) {
    for (auto& item : value) replace_base(item, base);
  }
}

}  // namespace

std::string render_feed(const std::filesystem::path& folder, const std::string& base) {
  const auto file = folder / "feed.json";
  // With exceptions turned off, bad JSON gives a discarded value, which is not an array and so
  // ends in the SetupError below.
  json records = json::parse(read_file(file), nullptr, false);
  if (!records.is_array())
    throw SetupError("the sample feed " + file.string() + " is missing or not a JSON array");
  for (auto& record : records) {
    if (!record.is_object())
      throw SetupError("every record of " + file.string() + " must be a JSON object");
    replace_base(record, base);
  }
  // dump() writes no spaces between records, the layout the game's feed reader splits.
  return records.dump();
}

struct Server::Impl {
  Options options;
  httplib::Server http;
  std::thread thread;
  int port = 0;

  std::string base() const { return "http://" + options.host + ":" + std::to_string(port); }

  void wait() const {
    if (options.delay_ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(options.delay_ms));
  }

  void routes() {
    // A page in a browser may read the feed too.
    http.set_default_headers(
        {{"Access-Control-Allow-Origin", "*"}, {"Cross-Origin-Resource-Policy", "cross-origin"}});
    http.Get("/crosspromo/feed.json", [this](const httplib::Request&, httplib::Response& res) {
      wait();
      // The base is worked out per request because the port is not yet known when the routes are
      // registered.
      std::string body = render_feed(options.folder, base());
      // Cutting drops the closing bracket of the array, so the text no longer parses: "[{}]"
      // becomes "[{".
      if (options.broken) body.resize(body.size() / 2);
      res.status = options.status;
      res.set_content(body, "application/json");
    });
    // Names of letters, digits, '-' and '_' only: nothing outside icons/ is ever read.
    http.Get(R"(/crosspromo/icons/([A-Za-z0-9_-]+)\.png)",
             [this](const httplib::Request& req, httplib::Response& res) {
               wait();
               const std::string bytes =
                   read_file(options.folder / "icons" / (req.matches[1].str() + ".png"));
               if (bytes.empty()) {
                 res.status = 404;
                 return;
               }
               res.set_content(bytes, "image/png");
             });
    http.Get(R"(/crosspromo/hit/.*)", [this](const httplib::Request&, httplib::Response& res) {
      wait();
      res.status = 204;
    });
  }
};

Server::Server(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  // Only the check matters here, so the rendered text is dropped and any base will do. Nothing is
  // bound or running yet if it throws.
  render_feed(impl_->options.folder, "http://check");  // a broken sample fails here, not later
  impl_->routes();
  if (impl_->options.port == 0) {
    // Port 0 lets the system choose, and the chosen number must be kept because every address the
    // server reports is built from it.
    impl_->port = impl_->http.bind_to_any_port(impl_->options.host);
  } else if (impl_->http.bind_to_port(impl_->options.host, impl_->options.port)) {
    impl_->port = impl_->options.port;
  } else {
    impl_->port = -1;
  }
  if (impl_->port <= 0)
    throw SetupError("cannot listen on " + impl_->options.host + ":" +
                     std::to_string(impl_->options.port));
  impl_->thread = std::thread([impl = impl_.get()] { impl->http.listen_after_bind(); });
  // Ready within moments of the bind; the bound keeps a failed listener from hanging the caller.
  for (int i = 0; i < 2000 && !impl_->http.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Server::~Server() {
  // stop() makes listen_after_bind() return; without it the join would wait forever.
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int Server::port() const {
  return impl_->port;
}
std::string Server::base_url() const {
  return impl_->base();
}
std::string Server::feed_url() const {
  return base_url() + "/crosspromo/feed.json";
}

}  // namespace feed_server
