/*
 * Runs cafe-sim as a child process for the tests, in one of two ways. run_sim is for a single run:
 * it feeds input from a file, waits for the exit and returns the captured output. SimClient keeps
 * a runner alive on a pair of pipes and exchanges one JSON line for one JSON line, with its
 * command methods going through send and send_line to write_line and read_line. Both collect the
 * child through reap, so no wait on the process is unbounded. In SimClient, pid_ decides what is
 * still allowed: once it is no longer positive, quit and wait_exit return the stored exit code and
 * write_line throws.
 */
#include "tests/scenarios/sim_client.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace cafe_test {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset.
std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// A child that dies must not take the test with it through a write to a closed pipe.
void ignore_sigpipe() {
  // The static makes this run once per process. With SIGPIPE ignored, a write to a dead child
  // fails with an error that write_line turns into an exception. Children inherit the ignored
  // signal when they are spawned.
  static const bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A child ended by a signal gives -1, which cannot be confused with a real exit code, as those run
// from 0 to 255.
int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

// Waits for `pid` up to `timeout`; kills it after that. Returns the exit code (-1 when killed).
int reap(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return decode_status(status);
    if (r < 0 && errno != EINTR) return -1;
    // The deadline is checked after the child has been polled, so even a zero timeout collects a
    // child that has already ended.
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait is short, and it keeps the dead child from
      // staying behind as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The result points into the strings of `args`, which therefore must stay alive and unchanged
// until the spawn call returns. The closing null marks the end of the list.
std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> out;
  for (auto& a : args) out.push_back(a.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

fs::path sim_binary() {
  // posix_spawn does not search PATH, so the fallback is looked up relative to the current
  // directory.
  return env_or("CAFE_SIM", "cafe-sim");
}
fs::path sim_content() {
  return env_or("CAFE_CONTENT", "content");
}

TempFolder::TempFolder() {
  // The counter separates folders within one process, the process id separates test processes
  // running side by side, and the random part avoids a folder left over from an earlier process
  // with the same id.
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = fs::temp_directory_path() / ("cafe-sim-test-" + std::to_string(getpid()) + "-" +
                                       std::to_string(counter++) + "-" + std::to_string(rd()));
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The overload with an error code does not throw on a failed removal, which matters in a
  // destructor.
  fs::remove_all(path_, ec);
}

fs::path TempFolder::write(const std::string& name, const std::string& contents) const {
  fs::path p = path_ / name;
  // Creates the folders in between, so a name such as "scenes/MainMenu.json" works in an empty
  // folder.
  fs::create_directories(p.parent_path());
  // The stream is a temporary and closes at the end of this statement, so the contents are written
  // out before a child is given the path.
  std::ofstream(p, std::ios::binary) << contents;
  return p;
}

SimResult run_sim(const std::vector<std::string>& args, const std::string& input,
                  std::chrono::seconds timeout) {
  ignore_sigpipe();
  // Files are used instead of pipes so that the child can print any amount without blocking while
  // this function only waits for its exit. The folder goes away on return, after both outputs have
  // been read.
  TempFolder io;
  fs::path in_file = io.write("stdin", input), out_file = io.path() / "stdout",
           err_file = io.path() / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> full{sim_binary().string()};
  full.insert(full.end(), args.begin(), args.end());
  // Built only once `full` is complete, because a later insertion could move the strings that argv
  // points to.
  auto argv = argv_of(full);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, full[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly, so the message uses rc and not errno.
  if (rc != 0) throw std::runtime_error("cannot start " + full[0] + ": " + std::strerror(rc));
  SimResult result;
  result.exit_code = reap(pid, timeout);
  result.out = read_file(out_file);
  result.err = read_file(err_file);
  return result;
}

SimClient::SimClient() : SimClient(Options{}) {}

SimClient::SimClient(Options options) : options_(std::move(options)) {
  ignore_sigpipe();
  scratch_.emplace();
  // A folder passed in by the caller stays after the client is gone, which is how tests hand a
  // store from one run to the next. Otherwise the client makes its own folder and removes it with
  // itself.
  if (options_.data) {
    data_ = *options_.data;
  } else {
    owned_data_.emplace();
    data_ = owned_data_->path();
  }
  std::vector<std::string> args{sim_binary().string(),
                                "--content",
                                options_.content.value_or(sim_content()).string(),
                                "--data",
                                data_.string(),
                                "--seed",
                                std::to_string(options_.seed)};
  if (options_.settings_json)
    args.insert(args.end(),
                {"--settings", scratch_->write("settings.json", *options_.settings_json).string()});
  args.insert(args.end(), options_.extra_args.begin(), options_.extra_args.end());
  stderr_file_ = scratch_->path() / "stderr";

  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("cannot make pipes");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The child must not keep the test's ends of the pipes. If it held the write end of its own
  // input, it would never see that input end.
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  auto argv = argv_of(args);
  int rc = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the child's ends closed here, read reports end of file when the runner exits, and
  // read_line can say so at once instead of waiting for its deadline.
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_child_ = in_pipe[1];
  from_child_ = out_pipe[0];
  // Keeps these ends out of children spawned later. A second runner that inherited them would hold
  // the first one's input open.
  fcntl(to_child_, F_SETFD, FD_CLOEXEC);
  fcntl(from_child_, F_SETFD, FD_CLOEXEC);
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
  }
}

// Tries an orderly quit first, so that the runner can save. An exception must not leave a
// destructor, so it is swallowed, and a child that is still recorded afterwards is killed and
// collected.
SimClient::~SimClient() {
  if (pid_ > 0) {
    try {
      quit();
    } catch (const std::exception&) {
    }
  }
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    reap(pid_, std::chrono::seconds(5));
  }
  if (to_child_ >= 0) close(to_child_);
  if (from_child_ >= 0) close(from_child_);
}

void SimClient::write_line(const std::string& line) {
  if (pid_ <= 0) throw std::runtime_error("cafe-sim is not running");
  std::string data = line + "\n";
  std::size_t done = 0;
  // A pipe may take only part of a long line, so the loop goes on from the first byte that was not
  // written.
  while (done < data.size()) {
    ssize_t n = ::write(to_child_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw std::runtime_error("cafe-sim stopped reading its input; stderr:\n" + stderr_text());
    done += static_cast<std::size_t>(n);
  }
}

// One deadline covers the whole line, however many pieces it arrives in. Bytes after the newline
// stay in buffer_ for the next call.
std::string SimClient::read_line() {
  auto deadline = std::chrono::steady_clock::now() + options_.reply_timeout;
  while (true) {
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      throw std::runtime_error("cafe-sim gave no reply in time; stderr:\n" + stderr_text());
    pollfd p{from_child_, POLLIN, 0};
    // Waits at most a second at a time and then works out the remaining time again, so a quiet
    // runner is still caught by the deadline above.
    int r = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char chunk[65536];
    ssize_t n = ::read(from_child_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw std::runtime_error("cafe-sim ended without a reply; stderr:\n" + stderr_text());
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

json SimClient::send_line(const std::string& line) {
  write_line(line);
  std::string reply = read_line();
  // Parsing without exceptions lets the error below quote the offending line.
  json j = json::parse(reply, nullptr, false);
  if (j.is_discarded())
    throw std::runtime_error("cafe-sim replied with a line that is not JSON: " + reply);
  return j;
}

json SimClient::send(const json& request) {
  return send_line(request.dump());
}

json SimClient::frames(int n) {
  return send({{"cmd", "frames"}, {"n", n}});
}
json SimClient::seconds(double s) {
  return send({{"cmd", "seconds"}, {"s", s}});
}
json SimClient::get(const std::string& object) {
  return send({{"cmd", "get"}, {"object", object}});
}
json SimClient::press(const std::string& op) {
  return send({{"cmd", "press"}, {"op", op}});
}
// Sends "arg" even when it is null, whereas the overload without an argument leaves the key out.
json SimClient::press(const std::string& op, const json& arg) {
  return send({{"cmd", "press"}, {"op", op}, {"arg", arg}});
}
json SimClient::click(const std::string& object) {
  return send({{"cmd", "click"}, {"object", object}});
}

json SimClient::call(const std::string& component, const std::string& op, const json& arg,
                     const std::string& object) {
  json r = {{"cmd", "call"}, {"component", component}, {"op", op}};
  // A null argument and an empty object name mean "not given" and are left out of the request, so
  // the runner picks the first object that carries the component.
  if (!arg.is_null()) r["arg"] = arg;
  if (!object.empty()) r["object"] = object;
  return send(r);
}

json SimClient::field(const std::string& component, const std::string& name,
                      const std::string& object) {
  json r = {{"cmd", "field"}, {"component", component}, {"name", name}};
  if (!object.empty()) r["object"] = object;
  return send(r);
}

json SimClient::set_field(const std::string& component, const std::string& name, const json& value,
                          const std::string& object) {
  json r = {{"cmd", "field"}, {"component", component}, {"name", name}, {"value", value}};
  if (!object.empty()) r["object"] = object;
  return send(r);
}

json SimClient::static_value(const std::string& name) {
  return send({{"cmd", "static"}, {"name", name}});
}
json SimClient::set_static(const std::string& name, const json& value) {
  // The presence of "value" is what turns a read into a write; the command is the same as in
  // static_value.
  return send({{"cmd", "static"}, {"name", name}, {"value", value}});
}
json SimClient::pref(const std::string& key) {
  return send({{"cmd", "pref"}, {"key", key}});
}
json SimClient::set_pref(const std::string& key, int value) {
  return send({{"cmd", "pref"}, {"key", key}, {"value", value}});
}
json SimClient::until_active(const std::string& object, bool active, double timeout) {
  // This timeout is handled by the runner. The client's own reply_timeout still limits the real
  // time spent waiting for the answer.
  return send({{"cmd", "until"}, {"object", object}, {"active", active}, {"timeout", timeout}});
}
json SimClient::until_scene(const std::string& scene, double timeout) {
  return send({{"cmd", "until"}, {"scene", scene}, {"timeout", timeout}});
}
json SimClient::events(std::uint64_t since) {
  return send({{"cmd", "events"}, {"since", since}});
}

std::vector<json> SimClient::events_of(const std::string& kind, std::uint64_t since) {
  std::vector<json> out;
  const json reply = events(since);  // a local: iterating a member of a temporary would dangle
  for (auto& e : reply["events"])
    if (e["kind"] == kind) out.push_back(e);
  return out;
}

// Can be called again after the runner has ended; it then returns the stored exit code and sends
// nothing.
int SimClient::quit() {
  if (pid_ <= 0) return exit_code_;
  try {
    send({{"cmd", "quit"}});
  } catch (const std::exception&) {
    // It may have ended already; its exit code tells.
  }
  return wait_exit();
}

int SimClient::wait_exit(std::chrono::seconds timeout) {
  if (pid_ <= 0) return exit_code_;
  // Its input stays open: a runner that only stopped because its input ended would hide a run
  // that never finished by itself.
  exit_code_ = reap(pid_, timeout);
  // Forgets the process once it is collected, so that neither the destructor nor a later call
  // signals an id the system may have given to another process.
  pid_ = -1;
  return exit_code_;
}

std::string SimClient::stderr_text() const {
  return read_file(stderr_file_);
}

// The order matters: the static is set before the load is requested, and the load takes effect
// only at the end of a frame, so the final until steps frames until Cafe is there. The first
// refused request stops the sequence with an exception that shows both the request and the reply.
void SimClient::load_level(int index) {
  for (const nlohmann::json& request :
       {nlohmann::json{
            {"cmd", "static"}, {"name", "MainMenuGame.WhichLevelLoad"}, {"value", index}},
        nlohmann::json{{"cmd", "load"}, {"scene", "Cafe"}},
        nlohmann::json{{"cmd", "until"}, {"scene", "Cafe"}, {"timeout", 10}}}) {
    nlohmann::json reply = send(request);
    if (!ok(reply)) throw std::runtime_error(request.dump() + " -> " + reply.dump());
  }
}

}  // namespace cafe_test
