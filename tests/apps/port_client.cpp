/*
 * Talks to a local TCP port in lines of JSON: requests go out as raw bytes, and replies collect in
 * `buffer_` until a newline completes one. The constructor opens the socket, and reading then
 * takes one line per call, so bytes of later replies wait for the next call. A descriptor of -1
 * means not connected, while `eof_` records that reading has ended.
 */
#include "tests/apps/port_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace cafe_test {

PortClient::PortClient(int port, int receive_buffer) {
  // Up to 200 tries with 20 ms pauses give a late listener about 4 s.
  for (int tries = 0; tries < 200 && fd_ < 0; ++tries) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Requests go out one by one, as a script sends them, not held back for the last reply.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (receive_buffer > 0) {
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
      ::close(fd_);
      fd_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

PortClient::~PortClient() {
  close();
}

void PortClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool PortClient::send_raw(const std::string& bytes) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    // A send may take only part: if 4 of 10 bytes go, the next starts at offset 4. MSG_NOSIGNAL
    // turns a broken connection into an error instead of a SIGPIPE that would end the test.
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

std::optional<nlohmann::json> PortClient::read(int wait_ms) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    const auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      // Malformed JSON throws nothing; it comes back as a discarded value, not as nullopt.
      auto line = nlohmann::json::parse(buffer_.substr(0, nl), nullptr, false);
      buffer_.erase(0, nl + 1);
      return line;
    }
    if (fd_ < 0 || eof_) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          give_up - std::chrono::steady_clock::now())
                          .count();
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::max<long>(left, 0))) <= 0) return std::nullopt;
    char b[65536];
    const ssize_t n = ::recv(fd_, b, sizeof b, 0);
    if (n <= 0) {
      // Looping once more lets the check above end the read.
      eof_ = true;
      continue;
    }
    buffer_.append(b, static_cast<std::size_t>(n));
  }
}

bool PortClient::closed_by_port(int wait_ms) {
  // Drops replies still queued, each read having its own `wait_ms`.
  while (read(wait_ms)) {
  }
  return eof_;
}

std::optional<nlohmann::json> PortClient::hello(const std::string& token, int wait_ms) {
  send({{"cmd", "hello"}, {"token", token}});
  return read(wait_ms);
}

std::string read_token(const std::string& data_folder) {
  std::ifstream in(data_folder + "/automation.token");
  std::string token;
  std::getline(in, token);
  return token;
}

}  // namespace cafe_test
