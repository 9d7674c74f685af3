#pragma once
// The window's automation port: the runner's JSON-lines protocol over 127.0.0.1, guarded by a
// token and served between frames while the window plays in real time.
//
// At start a fresh random token is written to <data>/automation.token (readable by the
// player's account only). A connection's first request must be {"cmd":"hello","token":"..."};
// anything else closes it, so a web page that posts to the port never gets a line run.
// "frames", "seconds" and "until" reply once that much play has passed; each client has at
// most kMaxWaitsPerClient of them pending, and they end with their client.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/automation/protocol/waits.hpp"
#include "apps/cafe/tools/line_server.hpp"

namespace runner {
class Session;
}

namespace cafe_app {

class InputHolds;

class AutomationPort {
 public:
  static constexpr std::size_t kMaxWaitsPerClient = 64;
  // A connection that has not said hello by then is closed, so idle sockets cannot hold the
  // port's places.
  static constexpr double kHelloSeconds = 5.0;

  // Listens on 127.0.0.1:port (0 picks one) and writes the token file into `data_folder`.
  // Throws std::runtime_error when it cannot listen.
  AutomationPort(int port, const std::filesystem::path& data_folder, runner::Session& session,
                 LineServerLimits limits = {});
  ~AutomationPort();
  AutomationPort(const AutomationPort&) = delete;
  AutomationPort& operator=(const AutomationPort&) = delete;

  int port() const { return server_.port(); }
  const std::string& token() const { return token_; }
  const std::filesystem::path& token_file() const { return token_file_.file; }
  // Empty when the token file was written; otherwise why not (the token still works).
  const std::string& token_file_problem() const { return token_file_.problem; }

  // Once per frame, after the frame ran `dt` real seconds: finishes the waits that this frame
  // ended, then answers the requests that arrived.
  void serve(double dt);

  std::size_t clients() const { return server_.client_count(); }
  // Where the "axis" and "key" requests it answers are kept held (none: they last until the
  // window's next frame writes the person's input).
  void hold_input_in(InputHolds* holds) { holds_ = holds; }
  std::size_t pending_waits() const;

 private:
  struct Client {
    bool greeted = false;
    double age = 0.0;  // real seconds since it connected
    std::vector<runner::Wait> waits;
  };

  void advance_waits(double dt);
  void answer(LineServer::ClientId id, Client& client, const std::string& line);
  // A wait request becomes a pending wait (true), or an immediate reply is sent (true), or it
  // is not a wait at all (false).
  bool take_wait(LineServer::ClientId id, Client& client, const nlohmann::json& request);

  // The token file lives as long as the port; it is written before the port listens, so a
  // client that connects at once finds the token already there.
  struct TokenFile {
    TokenFile(std::filesystem::path file, const std::string& token);
    ~TokenFile();
    TokenFile(const TokenFile&) = delete;
    TokenFile& operator=(const TokenFile&) = delete;
    std::filesystem::path file;
    std::string token;
    std::string problem;
  };

  runner::Session& session_;
  std::string token_;
  TokenFile token_file_;
  LineServer server_;
  std::unordered_map<LineServer::ClientId, Client> clients_;
  InputHolds* holds_ = nullptr;
};

// A fresh token: 32 hex digits from the system's random source.
std::string make_automation_token();

}  // namespace cafe_app
