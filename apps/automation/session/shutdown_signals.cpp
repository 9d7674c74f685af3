#include "apps/automation/session/shutdown_signals.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace runner {
namespace {

volatile sig_atomic_t g_signal = 0;
pthread_t g_request_thread;

extern "C" void note_signal(int signal_number) {
  g_signal = signal_number;
  // The request loop may be just about to wait for stdin: from now on stdin reads as ended, so
  // that wait returns at once instead of after the next request (open and dup2 are safe here).
  const int saved_errno = errno;
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing >= 0) {
    dup2(nothing, STDIN_FILENO);
    close(nothing);
  }
  // The system hands the signal to any thread that does not block it, and only the request
  // thread's wait for stdin returns when it is interrupted: pass a signal caught elsewhere on to
  // that thread (pthread_kill and pthread_self are safe in a handler).
  if (!pthread_equal(pthread_self(), g_request_thread))
    pthread_kill(g_request_thread, signal_number);
  errno = saved_errno;
}

}  // namespace

void install_shutdown_signals() {
  g_request_thread = pthread_self();
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of stdin that waits for the next request returns, so the loop sees
  // the flag at once.
  action.sa_flags = 0;
  for (int s : {SIGHUP, SIGTERM, SIGINT}) sigaction(s, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int shutdown_signal() {
  return g_signal;
}

}  // namespace runner
