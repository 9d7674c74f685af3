/*
 * Turns TCP byte streams into text lines without a thread of its own. poll() takes in waiting
 * connections, drains each socket into that client's pending buffer, cuts off the whole lines and
 * drops closed clients. The descriptor doubles as the client's id, so a Line's client value is
 * what send() and connected() take.
 */
#include "apps/cafe/line_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace cafe_app {
namespace {
constexpr std::size_t kMaxLine = 1 << 20;  // a client that never sends a newline is cut off
}

LineServer::LineServer(int port) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(listen_fd_, 4) != 0) {
    // Saved first, because close() may overwrite errno.
    const std::string why = std::strerror(errno);
    ::close(listen_fd_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  // With port 0 the kernel chooses the number at bind, so it is read back here.
  socklen_t len = sizeof(addr);
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
}

LineServer::~LineServer() {
  for (auto& c : clients_) ::close(c.fd);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

std::vector<LineServer::Line> LineServer::poll() {
  for (;;) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    clients_.push_back({fd, {}});
  }
  std::vector<Line> lines;
  for (auto& c : clients_) {
    char buf[4096];
    for (;;) {
      ssize_t n = ::recv(c.fd, buf, sizeof(buf), 0);
      if (n > 0) {
        c.pending.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      // Zero means the peer closed its end; would-block or an interruption only ends reading until
      // the next poll. A closed entry stays until the loop is over, so its received lines are
      // still returned, with client -1.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        ::close(c.fd);
        c.fd = -1;
      }
      break;
    }
    std::size_t start = 0, nl;
    while ((nl = c.pending.find('\n', start)) != std::string::npos) {
      std::string line = c.pending.substr(start, nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back({c.fd, std::move(line)});
      start = nl + 1;
    }
    // Keeps the unfinished tail: "ab\ncd" yields "ab", start becomes 3 and "cd" waits for more
    // bytes.
    c.pending.erase(0, start);
    // Only the unfinished tail counts here, since whole lines are already gone.
    if (c.pending.size() > kMaxLine && c.fd >= 0) {
      ::close(c.fd);
      c.fd = -1;
    }
  }
  clients_.erase(
      std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.fd < 0; }),
      clients_.end());
  return lines;
}

void LineServer::send(int client, const std::string& line) {
  std::string data = line + "\n";
  std::size_t done = 0;
  while (done < data.size()) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which ends the
    // process by default.
    ssize_t n = ::send(client, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      ::usleep(1000);  // replies are small; a full socket drains quickly
    } else {
      return;
    }
  }
}

bool LineServer::connected(int client) const {
  return std::any_of(clients_.begin(), clients_.end(),
                     [&](const Client& c) { return c.fd == client; });
}

}  // namespace cafe_app
