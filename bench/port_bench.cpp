// The window's automation port at its limits: one frame of the menu with the port serving every
// client it takes, each with every wait it may have pending (an `until` that does not come true
// is checked once a frame), against the same frame with no clients. The per-client cap keeps the
// difference small however many waits a client sends.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/automation/session/runner.hpp"
#include "apps/cafe/tools/automation_port.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void send_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Arg: the waits each client sends (the port keeps at most kMaxWaitsPerClient of them).
void BM_MenuFrameWithPendingWaits(benchmark::State& state) {
  const fs::path data = fs::temp_directory_path() / ("cafe-port-bench-" + std::to_string(getpid()));
  fs::remove_all(data);
  {
    runner::Options options;
    options.data = data;
    options.echo_log = false;
    runner::Session session(options);
    cafe_app::AutomationPort port(0, data, session);
    const int clients = state.range(0) > 0 ? 8 : 0;
    std::vector<int> fds;
    for (int c = 0; c < clients; ++c) {
      const int fd = connect_to(port.port());
      if (fd < 0) break;
      std::string lines = json{{"cmd", "hello"}, {"token", port.token()}}.dump() + "\n";
      for (long i = 0; i < state.range(0); ++i) {
        lines +=
            json{{"cmd", "until"}, {"scene", "NoSuchScene"}, {"timeout", 100000}}.dump() + "\n";
      }
      send_all(fd, lines);
      fds.push_back(fd);
    }
    // Until every wait the port takes is pending.
    for (int i = 0; i < 200; ++i) {
      session.step(1.0 / 60.0);
      port.serve(1.0 / 60.0);
    }
    for (auto _ : state) {
      session.step(1.0 / 60.0);
      port.serve(1.0 / 60.0);
    }
    state.counters["pending_waits"] = static_cast<double>(port.pending_waits());
    for (int fd : fds) ::close(fd);
  }
  fs::remove_all(data);
}
BENCHMARK(BM_MenuFrameWithPendingWaits)->Arg(0)->Arg(64)->Arg(25000)->Unit(benchmark::kMicrosecond);

}  // namespace
