#pragma once
// A test's connection to the window's automation port on 127.0.0.1.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace cafe_test {

class PortClient {
 public:
  // Connects to 127.0.0.1:port; retries for a moment while the window starts listening.
  // A small `receive_buffer` (bytes) makes a client whose replies pile up quickly.
  explicit PortClient(int port, int receive_buffer = 0);
  ~PortClient();
  PortClient(const PortClient&) = delete;
  PortClient& operator=(const PortClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Sends raw bytes (no newline added); false once the connection is gone.
  bool send_raw(const std::string& bytes);
  bool send(const nlohmann::json& request) { return send_raw(request.dump() + "\n"); }
  // The next reply line, or nothing when none arrives within `wait_ms` or the port closed.
  std::optional<nlohmann::json> read(int wait_ms = 0);
  // True once the port has closed the connection (reads end), looking for `wait_ms`.
  bool closed_by_port(int wait_ms = 0);
  void close();

  // {"cmd":"hello","token":...}; returns the reply.
  std::optional<nlohmann::json> hello(const std::string& token, int wait_ms);

 private:
  int fd_ = -1;
  bool eof_ = false;
  std::string buffer_;
};

// The token a running window wrote into its data folder.
std::string read_token(const std::string& data_folder);

}  // namespace cafe_test
