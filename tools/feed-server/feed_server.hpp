#pragma once
// A sample cross-promotion feed on 127.0.0.1, for trying every feed case by hand and for tests:
//
//   feed_server::Server server({.folder = "content/feed-sample", .delay_ms = 2000});
//   settings "fetchURL" = server.feed_url();
//
// It serves `<folder>/feed.json` at /crosspromo/feed.json, written the way the game's feed reader
// expects (one JSON array, records without spaces between them), with "{{base}}" in any text
// replaced by the server's own address so picture and hit links point back at it; the icon
// pictures `<folder>/icons/NAME.png` at /crosspromo/icons/NAME.png; and hit links
// /crosspromo/hit/ANYTHING with an empty answer. Options make it slow, answer the feed with
// another status code, or cut the feed's body in half.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace feed_server {

struct Options {
  std::filesystem::path folder;  // holds feed.json and icons/
  std::string host = "127.0.0.1";
  int port = 0;         // 0: any free port
  int delay_ms = 0;     // every answer waits this long first
  int status = 200;     // the feed's status code (pictures stay 200)
  bool broken = false;  // the feed's body is cut in half: not JSON
};

// The feed file cannot be read or is not a JSON array; or the address cannot be bound.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Server {
 public:
  // Binds and starts answering on a thread of its own. Throws SetupError.
  explicit Server(Options options);
  ~Server();  // stops answering
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const;
  std::string base_url() const;  // http://127.0.0.1:PORT
  std::string feed_url() const;  // base_url() + "/crosspromo/feed.json"

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The feed as the server answers it: feed.json's records, "{{base}}" replaced by `base`, written
// compactly. Throws SetupError.
std::string render_feed(const std::filesystem::path& folder, const std::string& base);

}  // namespace feed_server
