// feed-server: serves the sample cross-promotion feed and its icons on 127.0.0.1 until stopped,
// so the lobby's icons can be seen and every feed case tried by hand:
//
//   build/tools/feed-server/feed-server                  # port 8080, the shipped feed address
//   build/tools/feed-server/feed-server --port 0 --delay 2000 --status 404 --broken
//
// The first line on stdout is the feed's address.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "apps/automation/session/command_line.hpp"
#include "tools/feed-server/feed_server.hpp"

namespace {

// A signal handler may only write to an object like this one; the main loop reads it to know when
// to leave.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
  g_stop = 1;
}

const char* kUsage =
    "usage: feed-server [--folder DIR] [--port N] [--delay MS] [--status CODE] [--broken]\n"
    "Serves DIR/feed.json at /crosspromo/feed.json and DIR/icons/NAME.png on 127.0.0.1:N\n"
    "(default 8080, the shipped feed address; 0 picks a free port). --delay makes every answer\n"
    "wait MS milliseconds, --status answers the feed with CODE, --broken cuts the feed's body in\n"
    "half. The first line printed is the feed's address. Stops on Ctrl-C or SIGTERM.\n";

}  // namespace

int main(int argc, char** argv) {
  feed_server::Options options;
  // The folder is fixed at build time through CAFE_CONTENT_DIR, so the default works from any
  // working directory.
  options.folder = std::string(CAFE_CONTENT_DIR) + "/feed-sample";
  // Replaces the library's default of 0, so that a run without options has a predictable address.
  options.port = 8080;
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
      // Stays bound to the option's own name, which the number parser needs, even if `i` moves on.
      const std::string& a = args[i];
      auto value = [&]() -> const std::string& { return runner::option_value(args, i); };
      auto whole = [&](long long lo, long long hi) {
        return static_cast<int>(runner::parse_whole_number(a, value(), lo, hi));
      };
      if (a == "--folder") {
        options.folder = value();
      } else if (a == "--port") {
        options.port = whole(0, 65535);
      } else if (a == "--delay") {
        options.delay_ms = whole(0, 600000);
      } else if (a == "--status") {
        options.status = whole(100, 599);
      } else if (a == "--broken") {
        options.broken = true;
      } else if (a == "--help" || a == "-h") {
        // Asked-for help goes to stdout with exit code 0; a usage error prints the same text to
        // stderr and exits with 2.
        std::fputs(kUsage, stdout);
        return 0;
      } else {
        throw std::invalid_argument("unknown option '" + a + "'");
      }
    }
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "feed-server: %s\n%s", e.what(), kUsage);
    return 2;
  }
  try {
    // The handlers are in place before the address is printed, so a script may send SIGTERM as
    // soon as it has read that line.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    feed_server::Server server(options);
    // std::endl flushes, so a program reading through a pipe gets the address at once. With --port
    // 0 this line is how it learns the port.
    std::cout << server.feed_url() << std::endl;
    while (!g_stop) pause();
  } catch (const feed_server::SetupError& e) {
    // Exit code 1 means the feed or the address failed, as opposed to 2 for bad options. After a
    // signal the server is destroyed on leaving the try block, and the program returns 0.
    std::fprintf(stderr, "feed-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
