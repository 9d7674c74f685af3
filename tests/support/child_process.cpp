/*
 * Forks a child that sends its body's text back through a pipe, which the parent drains before
 * collecting the exit status.
 */
#include "tests/support/child_process.hpp"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cafe_test {

bool ChildReport::exited_with(int code) const {
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

ChildReport run_in_child(unsigned alarm_seconds, const std::function<std::string()>& body) {
  ChildReport report;
  int out[2];
  if (pipe(out) != 0) return report;
  const pid_t child = fork();
  if (child < 0) {
    close(out[0]);
    close(out[1]);
    return report;
  }
  if (child == 0) {
    close(out[0]);
    alarm(alarm_seconds);
    const std::string text = body();
    if (write(out[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
    _exit(0);
  }
  // While the parent held its own write end, read() would never report end of file.
  close(out[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.text.append(buffer, n);
  close(out[0]);
  // Waiting before reading could leave a child stuck on a full pipe until its alarm.
  waitpid(child, &report.status, 0);
  return report;
}

}  // namespace cafe_test
