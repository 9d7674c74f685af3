#include "apps/cafe/tools/line_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace cafe_app {

LineServer::LineServer(int port, LineServerLimits limits) : limits_(limits) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(listen_fd_, 16) != 0) {
    const std::string why = std::strerror(errno);
    ::close(listen_fd_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  socklen_t len = sizeof(addr);
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
}

LineServer::~LineServer() {
  for (auto& c : clients_) ::close(c.fd);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

LineServer::Client* LineServer::find(ClientId id) {
  for (auto& c : clients_)
    if (c.id == id && c.fd >= 0) return &c;
  return nullptr;
}

const LineServer::Client* LineServer::find(ClientId id) const {
  for (const auto& c : clients_)
    if (c.id == id && c.fd >= 0) return &c;
  return nullptr;
}

void LineServer::accept_clients() {
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const auto untrusted = static_cast<std::size_t>(std::count_if(
        clients_.begin(), clients_.end(), [](const Client& c) { return c.fd >= 0 && !c.trusted; }));
    const auto open = static_cast<std::size_t>(
        std::count_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.fd >= 0; }));
    // Room is made at the untrusted end: a trusted client is never closed for a newcomer.
    const bool room = (untrusted < limits_.max_untrusted && open < limits_.max_clients) ||
                      make_room_for_untrusted();
    if (!room) {
      ::close(fd);
      continue;
    }
    // Replies go out at once rather than waiting for the client's acknowledgements.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A fixed buffer, so the replies a client leaves unread are bounded by the kernel too.
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &limits_.socket_send_buffer,
                 sizeof limits_.socket_send_buffer);
    Client client;
    client.id = next_id_++;
    client.fd = fd;
    clients_.push_back(std::move(client));
    // Its first line may be there already: read now, so that a client that spoke at once is
    // not the one closed to make room for the next newcomer.
    receive(clients_.back());
    note_waiting_line(clients_.back());
  }
}

bool LineServer::make_room_for_untrusted() {
  // Clients are kept in the order they came: the first match is the oldest.
  for (auto& c : clients_) {
    if (c.fd >= 0 && !c.trusted && !c.line_waiting) {
      drop(c);
      return true;
    }
  }
  return false;
}

void LineServer::note_waiting_line(Client& c) {
  c.line_waiting = c.received.find('\n') != std::string::npos;
}

void LineServer::drop(Client& c) {
  if (c.fd < 0) return;
  ::close(c.fd);
  c.fd = -1;
  gone_.push_back(c.id);
}

void LineServer::flush(Client& c) {
  while (!c.unsent.empty()) {
    const ssize_t n = ::send(c.fd, c.unsent.data(), c.unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.unsent.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A full socket (the client is not reading) waits for the next poll; an error is seen as
      // the connection closing when it is next read.
      return;
    }
  }
}

void LineServer::receive(Client& c) {
  if (c.fd < 0) return;
  const std::size_t limit = c.trusted ? limits_.max_line : limits_.max_untrusted_line;
  char buf[16384];
  // A client whose lines are still waiting to be served is not read further: TCP then holds
  // back its sender, and memory stays bounded. Before it is trusted, a client is read no further
  // than one byte past its first line's bound, however its bytes arrive.
  while (c.received.size() <= limit) {
    const std::size_t room =
        c.trusted ? sizeof(buf) : std::min(sizeof(buf), limit + 1 - c.received.size());
    const ssize_t n = ::recv(c.fd, buf, room, 0);
    if (n > 0) {
      c.received.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) drop(c);
    return;
  }
}

std::vector<LineServer::Line> LineServer::poll() {
  accept_clients();
  std::vector<Line> lines;
  for (auto& c : clients_) {
    if (c.fd < 0) continue;
    flush(c);
    receive(c);
    if (c.fd < 0) continue;
    std::size_t start = 0, nl, taken = 0;
    // An untrusted client has one line answered before the next is looked at: the answer to
    // its first line decides what bound holds for the rest.
    const std::size_t most = c.trusted ? limits_.lines_per_poll : 1;
    const std::size_t limit = c.trusted ? limits_.max_line : limits_.max_untrusted_line;
    while (taken < most && (nl = c.received.find('\n', start)) != std::string::npos) {
      if (nl - start > limit) {
        drop(c);  // the bound holds for a line that arrived whole as for one still arriving
        break;
      }
      std::string line = c.received.substr(start, nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back({c.id, std::move(line)});
      start = nl + 1;
      ++taken;
    }
    if (c.fd < 0) continue;
    c.received.erase(0, start);
    if (c.received.size() > limit && c.received.find('\n') == std::string::npos) drop(c);
    note_waiting_line(c);
  }
  clients_.erase(
      std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.fd < 0; }),
      clients_.end());
  return lines;
}

void LineServer::send(ClientId client, const std::string& line) {
  Client* c = find(client);
  if (!c) return;
  c->unsent += line;
  c->unsent += '\n';
  flush(*c);
  if (c->unsent.size() > limits_.max_unsent) drop(*c);
}

void LineServer::trust(ClientId client) {
  if (Client* c = find(client)) c->trusted = true;
}

void LineServer::close(ClientId client) {
  if (Client* c = find(client)) {
    flush(*c);
    // No more requests are read from it: what it sent after this line is not served.
    ::shutdown(c->fd, SHUT_RDWR);
    drop(*c);
  }
}

bool LineServer::connected(ClientId client) const {
  return find(client) != nullptr;
}

std::vector<LineServer::ClientId> LineServer::client_ids() const {
  std::vector<ClientId> ids;
  for (const auto& c : clients_)
    if (c.fd >= 0) ids.push_back(c.id);
  return ids;
}

std::vector<LineServer::ClientId> LineServer::take_gone() {
  std::vector<ClientId> gone;
  gone.swap(gone_);
  return gone;
}

}  // namespace cafe_app
