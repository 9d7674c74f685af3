#pragma once
// JSON lines over TCP on 127.0.0.1 for the window's automation: polled from the frame loop, so
// requests are answered on the main thread between frames. Loopback only by construction.
#include <cstdint>
#include <string>
#include <vector>

namespace cafe_app {

class LineServer {
 public:
  // Listens on 127.0.0.1:port (0 picks a free port). Throws std::runtime_error.
  explicit LineServer(int port);
  ~LineServer();
  LineServer(const LineServer&) = delete;
  LineServer& operator=(const LineServer&) = delete;

  int port() const { return port_; }
  struct Line {
    int client;
    std::string text;
  };
  // Accepts new clients and returns the complete lines received since the last poll.
  std::vector<Line> poll();
  void send(int client, const std::string& line);  // a newline is added
  bool connected(int client) const;

 private:
  struct Client {
    int fd;
    std::string pending;
  };
  int listen_fd_ = -1;
  int port_ = 0;
  std::vector<Client> clients_;
};

}  // namespace cafe_app
