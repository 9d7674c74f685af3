#pragma once
// JSON lines over TCP on 127.0.0.1 for the window's automation: polled from the frame loop, so
// requests are answered on the main thread between frames. Loopback only by construction.
//
// Nothing here ever waits on a client: sockets are non-blocking, each client has its own
// bounded queues, and a client that sends faster than it is served or does not read its
// replies is held back or dropped, so one client can neither freeze the game nor starve the
// others.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cafe_app {

struct LineServerLimits {
  std::size_t max_clients = 8;  // connections beyond these are closed at once
  // Of those, connections not yet trusted (that have not said who they are). A new connection
  // past this closes the oldest untrusted one that has no whole line waiting, so sockets that
  // never speak cannot keep a client that can out of the places.
  std::size_t max_untrusted = 4;
  std::size_t max_line = 1 << 20;         // a longer line closes its client
  std::size_t max_untrusted_line = 4096;  // the same, before the client is trusted
  std::size_t lines_per_poll = 256;       // the rest waits for the next poll (frame)
  std::size_t max_unsent = 4 << 20;       // replies a client has not read; then it is dropped
  int socket_send_buffer = 256 * 1024;    // the kernel's part of the same, fixed per client
};

class LineServer {
 public:
  using ClientId = std::uint64_t;  // never reused, unlike socket numbers

  // Listens on 127.0.0.1:port (0 picks a free port). Throws std::runtime_error.
  explicit LineServer(int port, LineServerLimits limits = {});
  ~LineServer();
  LineServer(const LineServer&) = delete;
  LineServer& operator=(const LineServer&) = delete;

  int port() const { return port_; }
  struct Line {
    ClientId client;
    std::string text;
  };
  // Accepts new clients, sends what is queued and returns the complete lines received since
  // the last poll (at most lines_per_poll per client).
  std::vector<Line> poll();
  // Queues a line (a newline is added) and sends what the socket takes now.
  void send(ClientId client, const std::string& line);
  // Raises the client's line limit from max_untrusted_line to max_line.
  void trust(ClientId client);
  // Sends what is queued (as far as the socket takes it now) and closes the client.
  void close(ClientId client);
  bool connected(ClientId client) const;
  std::size_t client_count() const { return clients_.size(); }
  std::vector<ClientId> client_ids() const;
  // Clients that went away since the last call (closed by either side or dropped).
  std::vector<ClientId> take_gone();

 private:
  struct Client {
    ClientId id = 0;
    int fd = -1;
    bool trusted = false;
    bool line_waiting = false;  // a whole line has arrived and is not answered yet
    std::string received;       // not yet returned as lines
    std::string unsent;         // replies the socket has not taken yet
  };
  Client* find(ClientId id);
  const Client* find(ClientId id) const;
  void accept_clients();
  // Closes the oldest untrusted client with no line waiting; false when there is none.
  bool make_room_for_untrusted();
  static void note_waiting_line(Client& c);
  void receive(Client& c);
  static void flush(Client& c);
  void drop(Client& c);

  LineServerLimits limits_;
  int listen_fd_ = -1;
  int port_ = 0;
  ClientId next_id_ = 1;
  std::vector<Client> clients_;
  std::vector<ClientId> gone_;
};

}  // namespace cafe_app
