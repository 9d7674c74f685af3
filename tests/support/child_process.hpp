#pragma once
// Runs a piece of a test in a forked child process: for what must not touch the test program
// itself (a file system that fails, dropped privileges, a file size limit) or may block.
#include <functional>
#include <string>

namespace cafe_test {

struct ChildReport {
  std::string text;  // what the child's body returned
  int status = -1;   // how the child ended, as waitpid tells it (-1: it could not be started)
  // The child ended by itself with this exit code (0: its body returned and its report arrived).
  bool exited_with(int code) const;
};

// Forks; the child runs `body` under an alarm of `alarm_seconds` (a child that blocks is killed,
// which shows in its status) and sends back the text it returns. The body may end the child
// itself with _exit(code) to say why it gave up.
ChildReport run_in_child(unsigned alarm_seconds, const std::function<std::string()>& body);

}  // namespace cafe_test
